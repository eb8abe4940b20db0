/*
 * Fills the settings store from files and pairs, carrying on past failures, then copies the web
 * values into the game's configuration; apply_http_settings therefore has to run after loading.
 */
#include "app/game_settings.h"

#include "engine/core/log.h"
#include "engine/platform/assets.h"

using namespace engine;

bool load_game_settings(Config& values, const std::vector<std::filesystem::path>& files,
                        const std::vector<std::string>& pairs) {
  bool ok = values.load_file(assets::root() / "config" / "game.conf");
  // The load stands before "&& ok": the other way round, one failed file would skip those after
  // it.
  for (const auto& f : files) ok = values.load_file(f) && ok;
  for (const auto& p : pairs) {
    if (values.set_pair(p)) continue;
    log::error("--set needs key=value, not \"" + p + "\"");
    ok = false;
  }
  return ok;
}

void apply_http_settings(GameConfig& config) {
  const Config& v = config.values;
  auto seconds = [&](const char* key, double fallback) {
    double s = v.number(key, fallback);
    // A time-out of 0 would mean none at all to the web library: never wait for ever.
    if (s <= 0) {
      log::error(std::string("setting ") + key + " must be above 0; using " + std::to_string(fallback));
      return fallback;
    }
    return s;
  };
  // The value already in config.http serves as the fallback, so a setting of 0 or -5 leaves it
  // unchanged.
  config.http.connect_timeout = seconds("http.connect_timeout", config.http.connect_timeout);
  config.http.timeout = seconds("http.timeout", config.http.timeout);
  config.http.ca_file = v.text("http.ca_file", config.http.ca_file);
}
