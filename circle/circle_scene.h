#pragma once
// Scene "circle": the lit circles game.
void build_circle_scene();
