#include "shell/start_main.h"

using namespace engine;

C_StartMain* C_StartMain::Instance = nullptr;

void C_StartMain::update() {
  // In the menu the back key ends the application.
  if (input().back_down()) Game::get().device().quit();
}

int C_StartMain::f_SetKey(std::string_view _key, int _value) {
  Game::get().settings().set_int(_key, _value);
  return _value;
}

int C_StartMain::f_GetKey(std::string_view _key) {
  Settings& s = Game::get().settings();
  return s.has_key(_key) ? s.get_int(_key, -1) : -1;
}

float C_StartMain::f_SetKeyF(std::string_view _key, float _value) {
  Game::get().settings().set_float(_key, _value);
  return _value;
}

float C_StartMain::f_GetKeyF(std::string_view _key) {
  Settings& s = Game::get().settings();
  return s.has_key(_key) ? s.get_float(_key, -1) : -1;
}
