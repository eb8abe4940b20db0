/*
 * Plain data that the scene builder fills and Popup and PopupManager read.
 */
#pragma once
// PopupData and LangInfo: one pop-up's layout, slide targets and question texts.
#include <string>
#include <vector>

#include "engine/engine.h"

enum class PopupType { Rate = 0, MoreGames = 1 };
enum class ShowType { FromTop = 0, ScaleOn = 1 };
enum class Lang { Rus = 0, En = 1, Spa = 2, Ital = 3, Ger = 4, Chi = 5 };

struct LangInfo {
  Lang lang = Lang::Rus;
  std::string text;
};

struct PopupData {
  PopupType popupType = PopupType::Rate;
  ShowType showType = ShowType::FromTop;
  engine::RectTransform* popupTransform = nullptr;
  // ShowRate calls that pass without the pop-up before one shows it.
  int ShowDelayCount = 0;
  // An anchored position for FromTop, a scale for ScaleOn.
  engine::Vec3 DestinationPos;
  engine::Vec3 StartPos;
  engine::Vec3 vectorTmp;
  std::vector<LangInfo> Ratetexts;
};
