#pragma once
// What the rating tests share: the two prompts of the running game and the log lines they write.
#include <initializer_list>
#include <string>
#include <vector>

#include "rating/popup_manager.h"
#include "rating/rate_us.h"
#include "tests/support/harness.h"

namespace rating_test {

inline constexpr const char* kPopupKey = "RatePopupStarts";

inline Popup& rate_popup() { return *PopupManager::Instance->Popups.at(0); }
inline BrelLibrary::CB_RateUs& window() { return *BrelLibrary::CB_RateUs::Instance; }

// The log's messages, in order, that are one of `wanted`.
inline std::vector<std::string> lines_among(std::initializer_list<std::string> wanted) {
  std::vector<std::string> out;
  for (const engine::log::Line& l : engine::log::recent())
    for (const std::string& w : wanted)
      if (l.message() == w) out.push_back(w);
  return out;
}

// Opens the menu again, as a return from a game does; the log starts afresh.
inline void reopen_menu(Harness& h) {
  engine::log::clear();
  h.game().load_scene("Main");
  // The load takes effect at the end of this frame; the menu starts in the next.
  h.step(2);
}

}  // namespace rating_test
