#pragma once
// The one place that says which scenes exist: each build index of shell/scenes.h with its
// names and its builder.
#include "engine/core/scene_list.h"
#include "shell/scenes.h"

engine::SceneList make_scene_list();
