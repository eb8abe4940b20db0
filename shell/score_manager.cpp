/*
 * Plays score pop-ups one at a time and adds each award to the stored total when its pop-up ends.
 * showing_ holds the award on screen and queue_ those waiting; each finished routine starts the
 * next. Awards still held when the component is destroyed go straight into the total, so an award
 * must leave showing_ or queue_ exactly when it is counted.
 */
#include "shell/score_manager.h"

#include <climits>

#include "shell/scene_kit.h"

using namespace engine;

void ScoreManager::ShowText(int _score) {
  log::info("ghgh" + std::to_string(_score));
  if (showing_) {
    queue_.push_back(_score);
    return;
  }
  showing_ = _score;
  start_routine(showScorePanel(_score), "showScorePanel");
}

void ScoreManager::SetScore(int _val) {
  Settings& s = Game::get().settings();
  // Near the limit the total stays at it rather than wrapping to a negative score.
  int total = saturating_add(s.has_key("score") ? s.get_int("score", 0) : 0, _val);
  log::info("SCORE " + std::to_string(total));
  s.set_int("score", total);
}

int ScoreManager::points(int _score) const {
  // The builtin reports overflow instead of wrapping, and the signs then pick the limit: 1000000 x
  // 3000 gives INT_MAX, 1000000 x -3000 gives INT_MIN.
  int p = 0;
  if (!__builtin_mul_overflow(scorecount, _score, &p)) return p;
  return (scorecount < 0) != (_score < 0) ? INT_MIN : INT_MAX;
}

Routine ScoreManager::showScorePanel(int _score) {
  float alpha = 0;
  scoreText->text = "+ Score " + std::to_string(points(_score)) + " point";
  Vec2 vector2Up{scoreTextTransform->anchored_position.x, scoreTextTransform->anchored_position.y + YMove};
  startPos = scoreTextTransform->anchored_position;
  while (!approximately(scoreTextTransform->anchored_position.y, vector2Up.y)) {
    // Alpha keeps growing past 1 during the rise. With YMove 120 the rise lasts 2.4 seconds and
    // alpha ends near 12, so the loop below needs about as long to bring it to 0, and the label
    // only turns translucent in the last 0.2 seconds.
    alpha += delta_time() * 5.0f;
    scoreText->color = Color{1, 1, 1, alpha};
    scoreTextTransform->anchored_position =
        move_towards(scoreTextTransform->anchored_position, vector2Up, delta_time() * 50.0f);
    co_await next_frame();
  }
  // The fade reads the unclamped alpha back from the label.
  while (scoreText->color.a > 0) {
    alpha += delta_time() * -5.0f;
    scoreText->color = Color{1, 1, 1, alpha};
    co_await next_frame();
  }
  scoreTextTransform->anchored_position = startPos;
  // No co_await stands between here and the end, so on_destroy cannot run in between and count the
  // award twice or miss it.
  showing_.reset();
  SetScore(points(_score));
  if (!queue_.empty()) {
    int next = queue_.front();
    queue_.pop_front();
    showing_ = next;
    start_routine(showScorePanel(next), "showScorePanel");
  }
}

void ScoreManager::on_destroy() {
  // Leaving the scene must not lose what the player earned: add what is still showing or waiting.
  if (showing_) SetScore(points(*showing_));
  for (int s : queue_) SetScore(points(s));
  showing_.reset();
  queue_.clear();
}

ScoreManager& ScoreManager::create(SceneObject& canvas, const ScoreManagerDef& def) {
  Text& t = kit::text(canvas, "Score Popup", "", {0.5f, 0.5f}, def.position, {760, 120}, def.font_size);
  t.bold = true;
  // Alpha 0 keeps the label invisible until the first award.
  t.color = Color{1, 1, 1, 0};
  ScoreManager& m = create_object("ScoreManager").add<ScoreManager>();
  m.scoreText = &t;
  m.scoreTextTransform = t.object().get<RectTransform>();
  m.YMove = def.y_move;
  m.scorecount = def.scorecount;
  return m;
}
