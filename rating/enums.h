#pragma once
// Enums: the rate-us window's languages and its library's button kinds.
#include "engine/engine.h"

namespace BrelLibrary {

class Enums : public engine::Component {
 public:
  enum class Local { RUS = 0, ENG, ISP, ITAL, GER, POL, PORT, FRA, GRES, CHI, CHE, DAU, none };
  // Declared with the library; the game uses none of them.
  enum class ButtonType { eEmpty = 0, ePlay, eSite, eRate, ePro, eMenu, eBack, eSound, eExit };
};

}  // namespace BrelLibrary
