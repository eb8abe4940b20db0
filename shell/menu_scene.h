#pragma once
// Build index 1: the menu with its wheel of games, opening animation and leaderboard.
void build_menu_scene();
