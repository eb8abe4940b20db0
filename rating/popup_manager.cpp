/*
 * Sets up the pop-ups at the start of the scene and decides on each ShowRate call whether the rate
 * pop-up is due. The decision rests on two stored numbers: a counter under RateKey and the
 * "isRate" mark that Popup::Rate writes.
 */
#include "rating/popup_manager.h"

using namespace engine;

PopupManager* PopupManager::Instance = nullptr;

PopupManager::~PopupManager() {
  // Another manager may have taken Instance by now; its pointer must stay.
  if (Instance == this) Instance = nullptr;
}

void PopupManager::start() {
  topY = static_cast<float>(Game::get().device().screen_height()) * 0.5f;
  Lang lang = GetSystemLanguage();
  for (Popup* p : Popups) p->Init(topY, lang);
  if (isDontDestroy) object().dont_destroy_on_load();
}

Lang PopupManager::GetSystemLanguage() {
  static const std::pair<const char*, Lang> table[] = {{"Russian", Lang::Rus}, {"English", Lang::En},
                                                       {"Spanish", Lang::Spa}, {"Italian", Lang::Ital},
                                                       {"German", Lang::Ger},  {"Chinese", Lang::Chi}};
  std::string name = Game::get().device().language_name();
  for (auto& [language, lang] : table)
    if (name == language) return lang;
  return Lang::En;
}

int PopupManager::GetIntPlPrefs(const std::string& key) {
  Settings& s = Game::get().settings();
  if (!s.has_key(key)) {
    s.set_int(key, 0);
    log::info("Key not found,value set zero");
    return -1;
  }
  return s.get_int(key);
}

void PopupManager::SetIntPlPrefs(const std::string& key, int value) { Game::get().settings().set_int(key, value); }

int PopupManager::IsRate() { return GetIntPlPrefs("isRate"); }

// With a delay of 2 the stored count goes 0, 1, 2: two calls only count up, the third shows the
// pop-up and resets to 0. Once rated, the count passes 2 and is never equal again.
bool PopupManager::ShowRate() {
  if (Popups.empty()) {
    log::error("the pop-up manager has no rate pop-up");
    return false;
  }
  Popup& rate = *Popups.front();
  const int delay = rate.data.ShowDelayCount;
  // This read is more than logging: without it the first call would count from -1, and the pop-up
  // would come one start later.
  log::info(GetIntPlPrefs(RateKey) == delay ? "True" : "False");
  // The first read may have just created the key; this one decides.
  int count = GetIntPlPrefs(RateKey);
  if (count == delay && IsRate() != 42) {
    rate.ShowPopup();
    SetIntPlPrefs(RateKey, 0);
    return true;
  }
  SetIntPlPrefs(RateKey, count + 1);
  return false;
}

bool PopupManager::any_in_view() const {
  for (const Popup* p : Popups)
    if (p->in_view()) return true;
  return false;
}
