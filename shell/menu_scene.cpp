#include "shell/menu_scene.h"

#include "shell/splash_scene.h"

void build_menu_scene() { build_placeholder_scene({"Mindquarry", false, true}); }
