#include "fifteen/fifteen_scenes.h"

#include "shell/splash_scene.h"

void build_fifteen_number_scene() { build_placeholder_scene({"Fifteen"}); }
void build_fifteen_picture_scene() { build_placeholder_scene({"Picture puzzle", false}); }
