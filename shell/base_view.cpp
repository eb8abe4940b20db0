#include "shell/base_view.h"

#include "engine/backend/backend.h"

using namespace engine;

void BaseView::set_up() {
  assets::release_unused();
  Game::get().device().set_screen_sleep(false);
  Camera* cam = object().get<Camera>();
  if (!cam) {
    log::error("BaseView on " + object().name + " without a camera");
    return;
  }
  cam->orthographic_size = OrthographicSize;
  // Always 8 x 12.8 world units, stretched to whatever shape the screen has.
  cam->fixed_aspect = CameraWidth / CameraHeight;
}
