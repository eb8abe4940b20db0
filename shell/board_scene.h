#pragma once
// BoardScene: builds the frame every board game's scene shares: the camera kept on the board at
// any window shape, the backdrop, the object of the game's controller, the blocker in front of
// the board, and on the UI canvas the step label, the score pop-up and the back button.
#include <functional>
#include <string>

#include "engine/engine.h"
#include "shell/score_manager.h"

struct BoardSceneDef {
  // World rectangle kept whole and undistorted in view: the board and everywhere its pieces go.
  engine::Rect board;
  // UI units kept clear above and below the board for the labels, the back button and the score.
  float top_band = 0;
  float bottom_band = 0;
};

// Pieces are made in the order their calls come, so a builder calls them where each belongs
// among its own objects: the controller first, the canvas after the world objects, the back
// button last so that it lies over the rest of the UI.
class BoardScene {
 public:
  // Makes the camera, fitted to the board, and the backdrop covering its view.
  explicit BoardScene(const BoardSceneDef& def);

  engine::Camera& camera() const { return *camera_; }

  // The game's controller on an object named "Game".
  template <class Controller>
  Controller& controller() {
    return engine::create_object("Game").add<Controller>();
  }

  // The box between the camera and the board that takes every touch while it is on.
  engine::BoxCollider& blocker(engine::Vec2 centre, engine::Vec2 size);

  // The UI canvas, made at its first use.
  engine::SceneObject& ui();
  // The cyan step label at the top centre, hidden until the game shows it.
  engine::Text& step_label(std::string text);
  // The score pop-up where `def` puts it.
  ScoreManager& score_popup(const ScoreManagerDef& def);
  // The score pop-up rising in the band under the board, `above_bottom` UI units over the
  // window's bottom edge whatever the window's height.
  ScoreManager& score_popup_under_board(const ScoreManagerDef& def, float above_bottom);
  // The round back button in the top left corner.
  engine::Button& back_button(std::function<void()> on_click);

 private:
  engine::Camera* camera_ = nullptr;
  engine::SceneObject* ui_ = nullptr;
};
