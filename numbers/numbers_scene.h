#pragma once
// Scene "Number" (build index 6): the ordered numbers game.
void build_numbers_scene();
