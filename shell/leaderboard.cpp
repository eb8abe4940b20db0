/*
 * Reads the stored figures once and builds a panel of transparent world labels from them, handing
 * each label to the controller. From then on the backdrop and the wheel take their look from the
 * first label's alpha every frame, so fading the labels is enough to show or hide the panel. The
 * texts stay as built, even if the settings change later.
 */
#include "shell/leaderboard.h"

#include <cstdio>

#include "shell/button_type.h"
#include "shell/layers.h"
#include "shell/start_main.h"

using namespace engine;

LeaderboardFigures LeaderboardFigures::read() {
  Settings& s = Game::get().settings();
  LeaderboardFigures f;
  f.total_score = s.get_int("score", 0);
  f.best_fifteen_seconds = s.has_key("time") ? s.get_int("time", -1) : -1;
  f.pair_total = s.get_float(kPairTotalKey, 0);
  return f;
}

std::string LeaderboardFigures::clock(int seconds) {
  if (seconds < 0) return "-";
  char buf[32];
  // Hours are not split off: 3725 seconds gives "62:05".
  std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
  return buf;
}

void LeaderboardLook::update() {
  float a = lead ? clamp01(lead->color.a) : 0;
  if (backdrop) backdrop->color = {1, 1, 1, a};
  if (covered) {
    // The wheel keeps 0.12 of its alpha under a fully shown panel, and 0.56 at half fade.
    covered->alpha = 1 - 0.88f * a;
    // The wheel does not take touches through the panel.
    covered->interactable = a <= 0.01f;
  }
}

SceneObject& build_leaderboard(C_StartMain& controller, PanelGroup* covered, Vec3 centre) {
  SceneObject& panel = create_object("Leaderboard");
  panel.transform.local_position = centre;
  SpriteRenderer& back = panel.add<SpriteRenderer>();
  back.sprite = assets::sprite("sprites/menu/leaderboard_panel.png", 100);
  back.color = {1, 1, 1, 0};
  back.sorting_layer = sorting_layer_id("Foreground");

  LeaderboardFigures f = LeaderboardFigures::read();
  char pairs[32];
  std::snprintf(pairs, sizeof pairs, "%.0f", f.pair_total);
  struct Row {
    const char* name;
    std::string text;
    float y, size;
  };
  const Row rows[] = {
      // In the panel's header, above the line that closes it.
      {"Leader Title", "Your records", 2.62f, 0.52f},
      {"Leader Score", "Total score   " + std::to_string(f.total_score), 0.9f, 0.4f},
      {"Leader Fifteen", "Best fifteen time   " + LeaderboardFigures::clock(f.best_fifteen_seconds), -0.3f, 0.4f},
      {"Leader Pairs", "Pair game points   " + std::string(pairs), -1.5f, 0.4f},
  };
  for (const Row& r : rows) {
    SceneObject& o = create_object(r.name, &panel);
    o.transform.local_position = {0, r.y, -0.1f};
    // Touching the shown panel folds it away again.
    o.tag = "but";
    o.add<C_ButtonType>().me_ButtonType = C_Enums::ButtonType::leaderbord;
    TextLabel& t = o.add<TextLabel>();
    t.text = r.text;
    t.character_size = r.size;
    // Only the title is bold. The test compares addresses, so the loop must go on binding r by
    // reference, not by copy.
    t.bold = &r == &rows[0];
    t.color = colors::cyan.with_alpha(0);
    C_TExtLayers& layers = o.add<C_TExtLayers>();
    layers.layer = "Text";
    layers.order = 1;
    BoxCollider& box = o.add<BoxCollider>();
    box.set_size({5.8f, 1.1f, 0.2f});
    // Off while the labels are transparent, so the hidden panel does not catch touches.
    box.set_enabled(false);
    controller.ml_AchivButton.push_back(&t);
  }
  LeaderboardLook& look = panel.add<LeaderboardLook>();
  look.backdrop = &back;
  look.covered = covered;
  // This is the title label only if the controller's list was empty before the loop above.
  look.lead = controller.ml_AchivButton.front();
  return panel;
}
