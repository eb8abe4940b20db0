#pragma once
// Build index 1: the menu with its wheel.
void build_menu_scene();
