#include "shell/splash_scene.h"

#include "ads/ad_manager.h"
#include "rating/rating_scene.h"
#include "shell/base_view.h"
#include "shell/fade.h"
#include "shell/scene_kit.h"
#include "shell/sound.h"
#include "shell/splash.h"
#include "shell/start_main.h"

using namespace engine;

void build_splash_scene() {
  // A player thinking over a puzzle must not find the screen gone dark.
  Game::get().device().set_screen_sleep(false);
  Camera& cam = kit::camera(BaseView::OrthographicSize);
  cam.object().add<BaseView>();
  kit::backdrop(cam);

  SceneObject& sound = create_object("Sound");
  sound.add<C_Sound>().load_default_clips();
  // The advert manager lives from the first scene on; the counter paces interstitials.
  create_object("GoogleAdManager").add<GoogleAdManager>().countStep = 3;
  // Made once per launch, like the sound: it counts this launch and survives every load.
  build_rate_us_window();

  SpriteRenderer& logo = kit::sprite("Logo", "sprites/logo.png", {0, 0.4f, 0}, 80);
  logo.color = {1, 1, 1, 0};
  logo.order_in_layer = 10;
  C_Start& start = create_object("Splash").add<C_Start>();
  start.vor = &logo;
  // Slow start, quick middle, gentle arrival at full strength.
  start.manCurve = AnimationCurve{{0, 0, 0, 0}, {0.6f, 0.85f, 1.2f, 1.2f}, {1, 1, 0, 0}};
}
