#pragma once
// Builders of the fifteen puzzle's scenes.

// Scene "15": the number puzzle.
void build_fifteen_number_scene();
// The picture puzzle, opened from the menu's level object.
void build_fifteen_picture_scene();
