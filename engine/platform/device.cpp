/*
 * Settles the game's language once at construction and passes screen, sleep and link requests on
 * to the backend. A link is checked against the allowed schemes first, then recorded, then
 * rewritten to a web page when not on a phone, and only then handed to the backend. The free
 * functions hold the string rules and touch no device state.
 */
#include "engine/platform/device.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "engine/backend/backend.h"
#include "engine/core/log.h"

namespace engine {

std::string language_code(std::string_view locale) {
  std::string code;
  for (char ch : locale) {
    if (!std::isalpha(static_cast<unsigned char>(ch))) break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  // Only two or three leading letters count as a code, so "english" gives an empty result and is
  // not cut to "en".
  if (code.size() < 2 || code.size() > 3 || code == "c" || code == "posix") return {};
  return code;
}

bool url_allowed(std::string_view url) {
  for (std::string_view scheme : {"market://", "itms-apps://", "https://"})
    if (url.substr(0, scheme.size()) == scheme && url.size() > scheme.size()) {
      // No control characters or spaces: the address goes to the host as it stands.
      return std::none_of(url.begin(), url.end(),
                          [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
    }
  return false;
}

std::string store_web_address(std::string_view url) {
  // Gives the text after the prefix, or nullopt when the prefix differs, so an empty remainder
  // still counts as a match.
  auto after = [&url](std::string_view prefix) -> std::optional<std::string> {
    if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
    return std::string(url.substr(prefix.size()));
  };
  if (auto q = after("market://details?")) return "https://play.google.com/store/apps/details?" + *q;
  if (auto q = after("market://search?")) return "https://play.google.com/store/search?" + *q + "&c=apps";
  if (auto rest = after("itms-apps://")) return "https://" + *rest;
  return std::string(url);
}

// The first usable source wins: the language passed in, the backend's, the environment, then "en".
// Each goes through language_code, so language_ is never empty afterwards.
Device::Device(Backend& backend, std::string language, std::function<void()> quit)
    : backend_(backend), quit_(std::move(quit)) {
  language_ = language_code(language);
  if (language_.empty()) language_ = language_code(backend_.system_language());
  if (language_.empty())
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
      if (const char* v = std::getenv(var); v && *v) {
        language_ = language_code(v);
        // An unusable value does not end the search: with LC_ALL=C and LANG=de_DE.UTF-8 the loop
        // goes on and ends with "de".
        if (!language_.empty()) break;
      }
  if (language_.empty()) language_ = "en";
}

std::string Device::language_name() const {
  static const std::pair<const char*, const char*> names[] = {
      {"en", "English"},    {"de", "German"},   {"fr", "French"},    {"es", "Spanish"}, {"it", "Italian"},
      {"pt", "Portuguese"}, {"ru", "Russian"},  {"uk", "Ukrainian"}, {"pl", "Polish"},  {"nl", "Dutch"},
      {"tr", "Turkish"},    {"ja", "Japanese"}, {"ko", "Korean"},    {"zh", "Chinese"}, {"ar", "Arabic"},
      {"el", "Greek"},      {"cs", "Czech"},    {"be", "Belarusian"}};
  for (auto& [code, name] : names)
    if (language_ == code) return name;
  return "Unknown";
}

bool Device::on_phone() const {
  // Held as a string_view so that == compares the characters; on two const char* it would compare
  // addresses.
  std::string_view p = platform();
  return p == "Android" || p == "IPhonePlayer";
}

const char* Device::platform() const {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__)
  return "IPhonePlayer";
#else
  return "LinuxPlayer";
#endif
}

bool Device::open_url(std::string_view url) {
  std::string u(url);
  if (!url_allowed(url)) {
    log::warning("refused to open address \"" + u + "\": only market:, itms-apps: and https: addresses are opened");
    return false;
  }
  log::trace("open url " + u);
  // Recorded before the backend is asked, and in the form the caller gave: an address that fails
  // to open is still listed, a refused one is not.
  opened_.push(u);
  // A desktop has no store app: its web page opens in the browser instead.
  std::string host = u;
  if (!on_phone()) host = store_web_address(u);
  if (host != u) log::trace("open url " + u + " as " + host);
  if (!backend_.open_url(host)) {
    log::warning("could not open address " + host);
    return false;
  }
  return true;
}

void Device::quit() {
  log::info("application ends");
  // An empty std::function throws when called, so without a handler quitting only writes the log
  // line.
  if (quit_) quit_();
}

}  // namespace engine

namespace engine {

int Device::screen_width() const { return backend_.screen_width(); }
int Device::screen_height() const { return backend_.screen_height(); }
void Device::set_screen_sleep(bool allowed) { backend_.set_screen_sleep(allowed); }

}  // namespace engine
