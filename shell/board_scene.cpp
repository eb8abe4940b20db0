#include "shell/board_scene.h"

#include "shell/board_view.h"
#include "shell/scene_kit.h"

using namespace engine;

namespace {
constexpr float kHalfHeight = 6.4f;
}  // namespace

BoardScene::BoardScene(const BoardSceneDef& def) {
  camera_ = &kit::camera(kHalfHeight);
  BoardView& view = camera_->object().add<BoardView>();
  view.camera = camera_;
  view.board = def.board;
  view.top_band = def.top_band;
  view.bottom_band = def.bottom_band;
  // Fitted before the backdrop is sized, so that it covers what the camera shows.
  view.fit();
  kit::backdrop(*camera_);
}

BoxCollider& BoardScene::blocker(Vec2 centre, Vec2 size) {
  SceneObject& o = create_object("Blocker");
  // Nearer the camera than any piece, so that it is hit first.
  o.transform.local_position = {centre.x, centre.y, -5};
  BoxCollider& box = o.add<BoxCollider>();
  box.set_size({size.x, size.y, 0.2f});
  return box;
}

SceneObject& BoardScene::ui() {
  if (!ui_) ui_ = &kit::canvas();
  return *ui_;
}

Text& BoardScene::step_label(std::string text) {
  // Wide enough for "Curent Step :" and a three-digit step on one line, and still clear of the
  // back button.
  Text& step = kit::text(ui(), "Step", std::move(text), {0.5f, 1}, {0, -75}, {560, 90}, 54);
  step.bold = true;
  step.color = kit::kCyan;
  step.object().set_active(false);
  return step;
}

ScoreManager& BoardScene::score_popup(const ScoreManagerDef& def) { return ScoreManager::create(ui(), def); }

ScoreManager& BoardScene::score_popup_under_board(const ScoreManagerDef& def, float above_bottom) {
  ScoreManager& score = score_popup(def);
  RectTransform& popup = *score.scoreTextTransform;
  popup.anchor_min = popup.anchor_max = {0.5f, 0};
  popup.anchored_position = {0, above_bottom};
  return score;
}

Button& BoardScene::back_button(std::function<void()> on_click) {
  Image& back = kit::image(ui(), "Back", "sprites/ui/back.png", {0, 1}, {75, -75}, {100, 100});
  Button& button = back.object().add<Button>();
  button.add_listener(std::move(on_click));
  return button;
}
