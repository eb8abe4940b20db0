#pragma once
// The world part of a frame's draw list: renderers in drawing order, seen through the camera.
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"

namespace engine {

class Camera;
class Renderer;

// Sets the clear colour and appends the active renderers to `list`, sorted by layer, then
// order in layer, then farther first; equal keys keep creation order. Without a camera only
// the clear colour (black) is set.
void emit_world(const Camera* camera, const std::vector<Renderer*>& renderers, Vec2 screen, DrawList& list);

}  // namespace engine
