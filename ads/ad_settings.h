#pragma once
// The names of the advert side's settings (assets/config/game.conf documents each default),
// and the built-in SDK made from them.
#include <memory>

#include "engine/platform/ad_sdk.h"
#include "engine/platform/config.h"

namespace engine {
class Game;
}

namespace ad_keys {
// Addresses the game contacts.
inline constexpr const char* kCheckPage = "net.check_page";
inline constexpr const char* kCheckMarker = "net.check_marker";
inline constexpr const char* kRegionService = "net.region_service";
inline constexpr const char* kPolicyUrl = "net.policy_page";
inline constexpr const char* kTotalPolicyUrl = "net.total_policy_page";
// builtin, fail or off.
inline constexpr const char* kSdk = "ads.sdk";
inline constexpr const char* kLoadDelay = "ads.load_delay";
inline constexpr const char* kCloseAfter = "ads.close_after";
}  // namespace ad_keys

// The SDK the settings ask for; the built-in one on the desktop.
std::unique_ptr<engine::AdSdk> make_ad_sdk(engine::Game& game, const engine::Config& config);
// "top", "bottom", "top-left", ... as the settings name a banner position.
engine::AdPosition ad_position_from(const std::string& name);
