// Cost of one headless frame (updates and the draw list) with many sprites and labels.
#include <benchmark/benchmark.h>

#include "engine/backend/headless/headless_backend.h"
#include "engine/engine.h"

using namespace engine;

namespace {

class Spinner : public Component {
 public:
  float speed = 30;
  // At the fixed step of 1/60 s each sprite turns by 30 / 60 = 0.5 per frame, so successive frames
  // never have identical transforms.
  void update() override { transform().local_rotation += speed * delta_time(); }
};

void BM_Frame500Sprites50Labels(benchmark::State& state) {
  log::set_echo(false);
  HeadlessBackend backend(720, 1280);
  backend.set_recording(false);
  SceneList list;
  list.add(0, {"Bench"}, [] {
    SceneObject& cam = create_object("Camera");
    cam.transform.local_position = {0, 0, -10};
    cam.add<Camera>().orthographic_size = 6.4f;
    auto tex = std::make_shared<Texture>();
    tex->width = tex->height = 64;
    SpritePtr sprite = make_sprite(tex, {}, {0.5f, 0.5f}, 100, "dot");
    for (int i = 0; i < 500; ++i) {
      SceneObject& o = create_object("Sprite");
      // Lays out 25 columns by 20 rows: x runs from -3.6 to 3.6 and y from -6 to 5.4.
      o.transform.local_position = {float(i % 25) * 0.3f - 3.6f, float(i / 25) * 0.6f - 6, 0};
      auto& r = o.add<SpriteRenderer>();
      r.sprite = sprite;
      // Neighbours in creation order get different layers, so the draw list can't simply follow
      // the order of creation.
      r.order_in_layer = i % 7;
      o.add<Spinner>();
    }
    for (int i = 0; i < 50; ++i) {
      SceneObject& o = create_object("Label");
      o.transform.local_position = {0, float(i) * 0.2f - 5, 0};
      auto& t = o.add<TextLabel>();
      // Each label has its own text, so one label's layout does not serve for all fifty.
      t.text = "Label " + std::to_string(i);
      t.character_size = 0.3f;
    }
  });
  GameConfig cfg;
  cfg.fixed_step = 1.0f / 60.0f;
  cfg.http.offline = true;
  Game game(backend, std::move(list), cfg);
  game.boot(0);
  // The first frame runs before timing starts, which keeps one-time work such as the components'
  // start out of the result.
  game.frame();
  for (auto _ : state) {
    game.frame();
    benchmark::DoNotOptimize(game.last_draw_list().items.size());
  }
  state.counters["draws"] = static_cast<double>(game.last_draw_list().items.size());
}
BENCHMARK(BM_Frame500Sprites50Labels)->Unit(benchmark::kMicrosecond);

}  // namespace
