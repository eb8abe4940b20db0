#pragma once
// What the rating prompts say, in every language they speak. The asset script reads the
// literals of rating_texts.cpp to build the font that draws them, so keep only texts there.
#include <string>
#include <vector>

#include "rating/enums.h"
#include "rating/popup_data.h"

struct RateUsLines {
  BrelLibrary::Enums::Local local;
  const char* line0;
  const char* line1;
};

// One record per language of the rate-us window, in the order of Enums::Local.
const std::vector<RateUsLines>& rate_us_lines();
// The rate pop-up's question for each language of Lang.
const std::vector<LangInfo>& rate_popup_questions();
// The question shown when the pop-up has none for the player's language.
extern const char* const kDefaultRateQuestion;

// Every line either prompt can show, one line of text each.
std::vector<std::string> all_rating_lines();
