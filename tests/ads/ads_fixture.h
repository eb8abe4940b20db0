#pragma once
// A game whose every address points at the test's own server on 127.0.0.1.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/ad_manager.h"
#include "engine/platform/builtin_ad_sdk.h"
#include "tests/support/harness.h"
#include "tests/support/loopback_server.h"

// The page the connectivity check expects: the marker within its first 80 characters.
inline const std::string kCheckPage =
    "<!doctype html><html itemscope=\"\" itemtype=\"http://schema.org/WebPage\" lang=\"en\"><head></head></html>";

inline std::string region_answer(const std::string& code) {
  return R"({"ip":"127.0.0.1","country_code":")" + code +
         R"(","country_name":"Somewhere","city":"Town",)"
         R"("latitude":52.5,"longitude":13.4,"metro_code":0})";
}

inline HarnessDef loopback_def(const LoopbackServer& s, std::vector<std::string> extra = {}) {
  HarnessDef def;
  def.offline = false;
  def.settings = {"net.check_page=" + s.url("/check"), "net.check_marker=schema.org/WebPage",
                  "net.region_service=" + s.url("/"),
                  // Opened, never fetched: the headless backend only records them.
                  "net.policy_page=https://127.0.0.1/policy", "net.total_policy_page=https://127.0.0.1/partners",
                  "http.connect_timeout=1", "http.timeout=1"};
  for (auto& e : extra) def.settings.push_back(std::move(e));
  return def;
}

// Frames with a short real pause in each, so that answers from the server can arrive; counts
// real time, since the game clock may stand still under an advert.
inline bool step_real_until(Harness& h, const std::function<bool()>& done, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    h.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Frames until this much real time of the game has passed (the game clock may be paused).
inline void step_game_real_seconds(Harness& h, double seconds) {
  double until = h.game().time().real_now() + seconds - 1e-9;
  while (h.game().time().real_now() < until) h.step();
}

inline engine::BuiltInAdSdk& builtin_sdk() {
  return dynamic_cast<engine::BuiltInAdSdk&>(GoogleAdManager::instance->sdk());
}

// A server that answers the connectivity check and the region request with `country`.
struct AdvertWorld {
  explicit AdvertWorld(const std::string& country, std::vector<std::string> extra = {}) {
    server.route("/check", {.body = kCheckPage});
    server.route("/json/", {.body = region_answer(country), .content_type = "application/json"});
    def = loopback_def(server, std::move(extra));
  }
  LoopbackServer server;
  HarnessDef def;
};

inline std::vector<engine::AdRequestRecord> requests_of(const std::string& kind) {
  std::vector<engine::AdRequestRecord> out;
  for (const auto& r : builtin_sdk().requests())
    if (r.kind == kind) out.push_back(r);
  return out;
}

inline bool window_open(Harness& h) { return h.find("GDPR_English") != nullptr; }

// Until the start-up has started the SDK, or `seconds` of real time.
inline bool until_sdk_started(Harness& h, double seconds = 10) {
  return step_real_until(
      h, [] { return builtin_sdk().initialized(); }, seconds);
}

inline bool until_logged(Harness& h, const std::string& line, double seconds = 10) {
  return step_real_until(
      h, [&] { return engine::log::count(line) > 0; }, seconds);
}
