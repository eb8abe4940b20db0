#pragma once
// The pair scene on the headless harness, and the moves a player makes in it.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/ad_manager.h"
#include "engine/engine.h"
#include "pair/button_control.h"
#include "pair/game_item.h"
#include "pair/init_game.h"
#include "pair/pair_control.h"
#include "pair/pair_rules.h"
#include "pair/pair_ui.h"
#include "shell/scenes.h"
#include "tests/support/harness.h"

// Analytics events as the scene sends them.
class RecordingSink : public engine::AnalyticsSink {
 public:
  std::vector<std::string> events;
  void custom_event(const std::string& name, const engine::EventData& data) override {
    events.push_back(name + (data.empty() ? "" : " with data"));
  }
};

// Log lines equal to `text` as a whole.
inline int log_lines(std::string_view text) {
  int n = 0;
  for (const engine::log::Line& l : engine::log::recent())
    if (l.text == text) ++n;
  return n;
}

class PairScene {
 public:
  explicit PairScene(HarnessDef def = {}) : h(std::move(def)) { open(); }

  // Opens the scene and runs its first frame.
  void open() {
    h.start_at("Para");
    auto sink = std::make_unique<RecordingSink>();
    analytics = sink.get();
    h.game().set_analytics(std::move(sink));
    h.step();
  }

  C_GameControl1& control() const { return *C_GameControl1::Instanse; }
  C_InitGame& board() const { return *C_InitGame::Instance; }
  C_UI& ui() const { return *C_UI::Instance; }
  C_ButtonControll& buttons() const { return *h.find("Game")->get<C_ButtonControll>(); }
  std::size_t items() const { return board().ml_GameItems.size(); }
  C_GameItem& item(int k) const { return *board().ml_GameItems.at(static_cast<std::size_t>(k)); }
  engine::Vec2 where(int k) const {
    engine::Vec3 p = item(k).transform().position();
    return {p.x, p.y};
  }
  std::string state(int k) const { return item(k).ms_Animator->state(); }
  bool collider_on(int k) const { return item(k).object().get<engine::BoxCollider>()->enabled(); }
  float bar() const { return ui().m_TTL->fill_amount; }
  float panel_scale(engine::SceneObject* panel) const { return panel->get<engine::RectTransform>()->scale.y; }
  float text_width(engine::Text* t) const { return t->object().get<engine::RectTransform>()->scale.x; }

  // Touches a point of the canvas (UI units from its lower-left corner) as a player would.
  void touch_canvas(engine::Vec2 canvas) {
    engine::Vec3 w = engine::Camera::main()->screen_to_world(engine::Canvas::canvas_to_screen(canvas));
    h.tap({w.x, w.y});
  }
  // Moves the size slider to `value` (0 to 4) with a touch on its track.
  void choose_size(int value) {
    wait_for_panel();
    engine::Rect r = h.find("Size Slider")->get<engine::RectTransform>()->canvas_rect();
    float t = std::clamp(static_cast<float>(value) / 4.0f, 0.02f, 0.98f);
    touch_canvas({r.x + r.w * t, r.y + r.h * 0.5f});
  }
  void choose_speed(const std::string& label) {
    wait_for_panel();
    ASSERT_TRUE(h.click("Speed " + label));
  }
  void start() {
    wait_for_panel();
    ASSERT_TRUE(h.click("Start"));
  }
  // The size and speed panel unfolds on the first frame and after every round.
  void wait_for_panel() {
    ASSERT_TRUE(h.step_until([&] { return panel_scale(control().m_SpeemPanel) == 1; }, 6));
  }

  // From the start button to the moment the player may search: the countdown is over and
  // every picture lies face down and touchable.
  void wait_for_play() {
    ASSERT_TRUE(h.step_until(
        [&] {
          if (!ui().m_isTTLStart || items() == 0) return false;
          for (int k = 0; k < static_cast<int>(items()); ++k)
            if (state(k) != "Down" || !collider_on(k)) return false;
          return true;
        },
        20));
  }
  void begin(int size = 0, const std::string& speed = "1") {
    if (size != 0) choose_size(size);
    if (speed != "1") choose_speed(speed);
    start();
    wait_for_play();
  }

  void touch(int k) { h.tap(where(k)); }
  // The two items of every pair ID on the board.
  std::vector<std::pair<int, int>> pairs() const {
    std::map<int, std::vector<int>> by_id;
    for (int k = 0; k < static_cast<int>(items()); ++k) by_id[item(k).m_ID].push_back(k);
    std::vector<std::pair<int, int>> out;
    for (auto& [id, ks] : by_id)
      if (ks.size() == 2) out.emplace_back(ks[0], ks[1]);
    return out;
  }
  // Two items of different pairs.
  std::pair<int, int> mismatch() const {
    for (int k = 1; k < static_cast<int>(items()); ++k)
      if (item(k).m_ID != item(0).m_ID) return {0, k};
    return {0, 0};
  }
  // Finds pairs one after the other, letting each turn end before the next.
  void find(const std::vector<std::pair<int, int>>& ps) {
    for (auto [a, b] : ps) {
      touch(a);
      touch(b);
      h.step_seconds(0.6);
    }
  }
  int ad_steps() const { return GoogleAdManager::instance ? GoogleAdManager::instance->currentStep : -1; }

  mutable Harness h;
  RecordingSink* analytics = nullptr;
};
