#pragma once
// Builders of the shell's scenes.
#include <string>

// Build index 0: the logo, and the sound component that lives from here on.
void build_splash_scene();

// A scene not yet built out: its title, a back button and the back key.
struct PlaceholderDef {
  std::string title;
  bool back_key_sound = true;  // effect 2 on the back key
  bool is_menu = false;        // the back key ends the application
};
void build_placeholder_scene(const PlaceholderDef& def);
