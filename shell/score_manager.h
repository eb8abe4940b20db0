#pragma once
// ScoreManager: the "+ Score N point" pop-up that rises, fades, and then adds to the stored total.
#include <deque>
#include <optional>

#include "engine/engine.h"

struct ScoreManagerDef {
  float y_move = 120;
  int scorecount = 1;
  engine::Vec2 position{0, 200};  // UI units from the canvas centre
  float font_size = 64;
};

class ScoreManager : public engine::Component {
 public:
  engine::Text* scoreText = nullptr;
  engine::RectTransform* scoreTextTransform = nullptr;
  float YMove = 120;
  engine::Vec2 startPos;
  int scorecount = 1;

  // Shows the pop-up for `_score`; an award that arrives while one shows waits its turn.
  void ShowText(int _score);
  // Awards shown or waiting whose points are not yet in the total.
  std::size_t pending_awards() const { return queue_.size() + (showing_ ? 1 : 0); }

  void on_destroy() override;

  // Builds the label on `canvas` and the manager that drives it.
  static ScoreManager& create(engine::SceneObject& canvas, const ScoreManagerDef& def = {});

 private:
  void SetScore(int _val);
  // scorecount x the score, held at the int limits.
  int points(int _score) const;
  engine::Routine showScorePanel(int _score);

  std::optional<int> showing_;
  std::deque<int> queue_;
};
