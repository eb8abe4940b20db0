#include "memory/memory_scene.h"

#include "shell/splash_scene.h"

void build_memory_scene() { build_placeholder_scene({"Memory"}); }
