/*
 * Turns text settings into the values the advert side works with: a built-in SDK with its mode,
 * timings and own adverts, and a banner position. A value it does not know is logged and replaced
 * by a default, so a typing error in the config does not stop the game.
 */
#include "ads/ad_settings.h"

#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/platform/builtin_ad_sdk.h"

using namespace engine;

std::unique_ptr<AdSdk> make_ad_sdk(Game& game, const Config& c) {
  BuiltInAdDef def;
  std::string mode = c.text(ad_keys::kSdk, "builtin");
  if (mode == "fail")
    def.mode = BuiltInAdMode::Fail;
  else if (mode == "off")
    def.mode = BuiltInAdMode::Off;
  else if (mode != "builtin")
    log::error("setting ads.sdk = \"" + mode + "\" is not builtin, fail or off; using builtin");
  // The definition's own value is the fallback, so a missing key changes nothing.
  def.load_delay = static_cast<float>(c.number(ad_keys::kLoadDelay, def.load_delay));
  def.close_after = static_cast<float>(c.number(ad_keys::kCloseAfter, def.close_after));
  // Adverts are numbered from 1 and the first missing title ends the list: with titles 1, 2 and 4,
  // the fourth is not read.
  for (int i = 1;; ++i) {
    std::string key = "ads.house." + std::to_string(i);
    if (!c.has(key + ".title")) break;
    def.adverts.push_back({c.text(key + ".title"), c.text(key + ".line"), c.text(key + ".url")});
  }
  return std::make_unique<BuiltInAdSdk>(game, std::move(def));
}

AdPosition ad_position_from(const std::string& name) {
  static const std::pair<const char*, AdPosition> table[] = {{"top", AdPosition::Top},
                                                             {"bottom", AdPosition::Bottom},
                                                             {"top-left", AdPosition::TopLeft},
                                                             {"top-right", AdPosition::TopRight},
                                                             {"bottom-left", AdPosition::BottomLeft},
                                                             {"bottom-right", AdPosition::BottomRight},
                                                             {"center", AdPosition::Center}};
  for (auto& [n, p] : table)
    if (name == n) return p;
  // The match is exact, so "Top" is logged as unknown and gives bottom; an empty name gives bottom
  // without a message.
  if (!name.empty()) log::error("banner position \"" + name + "\" is unknown; using bottom");
  return AdPosition::Bottom;
}
