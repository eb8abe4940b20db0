#include "shell/splash.h"

#include "shell/scenes.h"

using namespace engine;

void C_Start::start() { start_routine(c_Start(), "c_Start"); }

void C_Start::f_Next() { Game::get().load_scene(scenes::kMenu); }

Routine C_Start::c_Start() {
  float time = 0;
  // The test comes before each step, and the first step always runs.
  do {
    time += delta_time();
    float alpha = manCurve.evaluate(time * 0.5f);
    if (vor) vor->color = Color{1, 1, 1, alpha};
    co_await next_frame();
  } while (time < 2.0f);
  co_await seconds(3.0f);
  Game::get().load_scene(scenes::kMenu);
}
