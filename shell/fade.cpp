/*
 * Changes the overlay's alpha a little each frame in coroutines that share one handle, so starting
 * any fade stops the one before it. The full fade swaps its two objects while the overlay is dark,
 * and the scene load likewise waits for the dark.
 */
#include "shell/fade.h"

using namespace engine;

bool C_Zatemnenie::darkEnd = false;

float C_Zatemnenie::alpha() const { return msr_spriterend ? msr_spriterend->color.a : 0; }

void C_Zatemnenie::add_alpha(float d) {
  // Stored unclamped: the loops below end on values past 1 or below 0.
  if (msr_spriterend) msr_spriterend->color.a += d;
}

void C_Zatemnenie::run(Routine r, const char* name) {
  stop_routine(running_);
  running_ = start_routine(std::move(r), name);
}

void C_Zatemnenie::f_zatemnenie(SceneObject* _curent, SceneObject* _destination) {
  run(_zatemnenie({_curent, _destination}), "_zatemnenie");
}

void C_Zatemnenie::f_SetBoxCollOn(bool b) {
  if (ms_BoxColl) ms_BoxColl->set_enabled(b);
}

void C_Zatemnenie::f_StarScene(float a) { run(c_StartScene(a), "c_StartScene"); }

void C_Zatemnenie::f_EndLvl(int index) { run(c_EndScene(index), "c_EndScene"); }

Routine C_Zatemnenie::_zatemnenie(std::array<SceneObject*, 2> objects) {
  SceneObject* _gmo1 = objects[0];
  SceneObject* _gmo2 = objects[1];
  darkEnd = false;
  f_SetBoxCollOn(true);
  // From alpha 0 at 1.5 per second this takes about 0.67 seconds.
  while (alpha() <= 1.0f) {
    add_alpha(alfa * delta_time());
    co_await next_frame();
  }
  _gmo1->set_active(false);
  _gmo2->set_active(true);
  co_await next_frame();
  while (alpha() >= 0.0f) {
    add_alpha(-alfa * delta_time());
    co_await next_frame();
  }
  f_SetBoxCollOn(false);
  // Set only when the whole fade has run; a fade replaced midway leaves it false.
  darkEnd = true;
}

Routine C_Zatemnenie::c_StartScene(float a) {
  // Switched off first, so picks get past the overlay while it is still clearing.
  f_SetBoxCollOn(false);
  while (alpha() >= a) {
    add_alpha(-alfa * delta_time());
    co_await next_frame();
  }
}

Routine C_Zatemnenie::c_EndScene(int index) {
  while (alpha() <= 1.0f) {
    add_alpha(alfa * delta_time());
    co_await next_frame();
  }
  Game::get().load_scene(index);
}
