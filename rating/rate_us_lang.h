#pragma once
// CB_RateUsLang: the rate-us window's texts and voice clip for one language.
#include <string>

#include "engine/engine.h"
#include "rating/enums.h"

namespace BrelLibrary {

struct CB_RateUsLang {
  Enums::Local me_Local = Enums::Local::RUS;
  // Kept with the record; nothing plays it.
  engine::ClipPtr RateVoise;
  std::string RateUsText0;
  std::string RateUsText1;
};

}  // namespace BrelLibrary
