#pragma once
// Builders of the rating prompts: the rate-us window among the splash scene's lasting objects,
// and the menu's rate pop-up with its manager and starter.
#include "engine/engine.h"

// Makes the window (once per launch) and counts this launch.
void build_rate_us_window();
// Adds the rate pop-up to the menu scene; `menu_ui` fades back while a prompt is up.
void build_rate_popup(engine::PanelGroup& menu_ui);
