#include "circle/circle_scene.h"

#include "shell/splash_scene.h"

void build_circle_scene() { build_placeholder_scene({"Circles"}); }
