#pragma once
// The consent window's template "GDPR_English", in the game's look.
#include "engine/engine.h"

namespace iBrelServices {

// Makes the names below findable through the UI template lookup.
void RegisterGDPRWindowTemplate();
// Builds one window under `parent`; its UIGDPRView is on the returned object.
engine::SceneObject& BuildGDPRWindow(engine::SceneObject* parent);

}  // namespace iBrelServices
