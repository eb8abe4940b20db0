#pragma once
// Facts about the device and control of the application: language, platform, links, quitting.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/recent_list.h"

namespace engine {

class Backend;

class Device {
 public:
  Device(Backend& backend, std::string language, std::function<void()> quit);

  // Two-letter language code, lower case ("en" when nothing better is known).
  const std::string& language() const { return language_; }
  // The system language as the game names it ("English", "German", ...).
  std::string language_name() const;
  const char* platform() const;
  // Android or iOS, where store addresses open the store app.
  bool on_phone() const;
  const std::string& package_id() const { return package_id_; }

  // Opens a store or web address; only the schemes the game uses are let through. The address
  // asked for is kept in opened_urls(); a desktop hands the host the store's web page.
  bool open_url(std::string_view url);
  // The most recent addresses, oldest first.
  const std::vector<std::string>& opened_urls() const { return opened_.items(); }

  void quit();

  // The drawable size in pixels, and whether the screen may dim and sleep while the game runs.
  int screen_width() const;
  int screen_height() const;
  void set_screen_sleep(bool allowed);

 private:
  Backend& backend_;
  std::string language_;
  std::string package_id_ = "com.vorlinde.memory";
  std::function<void()> quit_;
  RecentList<std::string> opened_{256};
};

// Reduces a locale such as "de_DE.UTF-8" or "pt-BR" to "de" / "pt"; empty when unusable.
std::string language_code(std::string_view locale);
bool url_allowed(std::string_view url);
// The store's web page for a store address ("market://details?id=ID" -> its page on the web);
// any other address as it is.
std::string store_web_address(std::string_view url);

}  // namespace engine
