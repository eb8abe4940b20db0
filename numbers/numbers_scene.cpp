#include "numbers/numbers_scene.h"

#include "shell/splash_scene.h"

void build_numbers_scene() { build_placeholder_scene({"Numbers"}); }
