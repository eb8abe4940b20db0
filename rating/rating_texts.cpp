/*
 * Holds the wording of both prompts and can flatten it into single lines. Both tables are built on
 * first use and live until the program ends, so callers may keep the references they get.
 */
#include "rating/rating_texts.h"

using BrelLibrary::Enums;

// Popup::Init uses this when no record matches. The spaces around the line break are part of the
// text and stay on the split lines.
const char* const kDefaultRateQuestion = "Do you like game? \n Please rate us!!!";

const std::vector<RateUsLines>& rate_us_lines() {
  // Order matters: CB_RateUs falls back on the second record, so English must stay there.
  static const std::vector<RateUsLines> lines = {
      {Enums::Local::RUS, "Вам нравится игра?", "Оцените её звёздами!"},
      {Enums::Local::ENG, "Enjoying the game?", "Rate it with the stars!"},
      {Enums::Local::ISP, "¿Te gusta el juego?", "¡Valóralo con las estrellas!"},
      {Enums::Local::ITAL, "Ti piace il gioco?", "Dagli un voto con le stelle!"},
      {Enums::Local::GER, "Gefällt dir das Spiel?", "Bewerte es mit den Sternen!"},
      {Enums::Local::POL, "Podoba ci się gra?", "Oceń ją gwiazdkami!"},
      {Enums::Local::PORT, "Está gostando do jogo?", "Avalie com as estrelas!"},
      {Enums::Local::FRA, "Le jeu vous plaît ?", "Notez-le avec les étoiles !"},
      {Enums::Local::GRES, "Σας αρέσει το παιχνίδι;", "Βαθμολογήστε το με τα αστέρια!"},
      {Enums::Local::CHI, "喜欢这款游戏吗？", "点亮星星，给我们评个分吧！"},
      {Enums::Local::CHE, "Líbí se vám hra?", "Ohodnoťte ji hvězdičkami!"},
      {Enums::Local::DAU, "Vind je het spel leuk?", "Beoordeel het met de sterren!"},
  };
  return lines;
}

const std::vector<LangInfo>& rate_popup_questions() {
  static const std::vector<LangInfo> questions = {
      {Lang::Rus, "Нравится игра?\nОцените нас в магазине!"},
      {Lang::En, "Enjoying the game?\nPlease rate us in the store!"},
      {Lang::Spa, "¿Te gusta el juego?\n¡Valóranos en la tienda!"},
      {Lang::Ital, "Ti piace il gioco?\nLasciaci un voto nello store!"},
      {Lang::Ger, "Gefällt dir das Spiel?\nBewerte uns im Store!"},
      {Lang::Chi, "喜欢这款游戏吗？\n请在应用商店给我们评分！"},
  };
  return questions;
}

// Yields 24 lines from the twelve window records, 12 from the six questions and 2 from the default
// one, 38 in all. Repeated lines are kept.
std::vector<std::string> all_rating_lines() {
  std::vector<std::string> out;
  auto split = [&out](const std::string& text) {
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
      out.push_back(text.substr(from, nl - from));
    // The rest after the last break; a text without a break is added whole here.
    out.push_back(text.substr(from));
  };
  for (const RateUsLines& r : rate_us_lines()) {
    out.emplace_back(r.line0);
    out.emplace_back(r.line1);
  }
  for (const LangInfo& q : rate_popup_questions()) split(q.text);
  split(kDefaultRateQuestion);
  return out;
}
