#include "numbers/numbers_scene.h"

#include "numbers/numbers_game.h"
#include "shell/board_view.h"
#include "shell/round_cell.h"
#include "shell/scene_kit.h"
#include "shell/score_manager.h"

using namespace engine;

namespace {

constexpr float kSpritePixels = 256;
constexpr float kCellSize = 1.3f;
constexpr float kDigitSize = 0.78f;
// UI units above and below the board kept for the labels, the back button and the score.
constexpr float kTopBand = 170;
constexpr float kBottomBand = 210;

// A cell of a task: the cover is the cell's own sprite and draws over the face and its digit.
SceneObject& make_cell(SceneObject* parent) {
  SceneObject& o = create_object("Cell", parent);
  o.tag = "GameItem";
  SpriteRenderer& cover = o.add<SpriteRenderer>();
  cover.sprite = assets::sprite("sprites/cells/cover.png", kSpritePixels / kCellSize);
  cover.order_in_layer = 20;
  cover.set_enabled(false);
  // One box serves the touch and the overlap rule; a little inside the disc so that cells
  // only jump apart when their discs really cover each other.
  BoxCollider& box = o.add<BoxCollider>();
  box.set_size({kCellSize * 0.9f, kCellSize * 0.9f, 0.2f});
  box.is_trigger = true;

  kit::sprite("Face", "sprites/cells/cell_default.png", {0, 0, 0}, kSpritePixels / kCellSize, &o, 10);
  TextLabel& digit = kit::label("Count", "", {0, 0, 0}, kDigitSize, &o);
  digit.bold = true;
  digit.order_in_layer = 11;

  C_Cell& cell = o.add<C_Cell>();
  cell.m_Count = &digit;
  cell.AutoID = false;
  return o;
}

}  // namespace

namespace numbers {
// Every place a cell can be: first placed within x -3..3, y -3..3.4; jumping within y -3.3..5.
Rect board_range() {
  float r = kCellSize * 0.5f + 0.1f;
  return {-3 - r, -3.3f - r, 6 + 2 * r, 8.3f + 2 * r};
}
}  // namespace numbers

void build_numbers_scene() {
  Camera& cam = kit::camera(6.4f);
  BoardView& view = cam.object().add<BoardView>();
  view.camera = &cam;
  view.board = numbers::board_range();
  view.top_band = kTopBand;
  view.bottom_band = kBottomBand;
  view.fit();
  kit::backdrop(cam);

  C_Game3& game = create_object("Game").add<C_Game3>();
  game.itempref = [](SceneObject* parent) -> SceneObject& { return make_cell(parent); };

  // The blocker stands between the camera and every place a cell can be.
  SceneObject& blocker = create_object("Blocker");
  Vec2 mid = numbers::board_range().center();
  blocker.transform.local_position = {mid.x, mid.y, -5};
  BoxCollider& block = blocker.add<BoxCollider>();
  block.set_size({60, 60, 0.2f});
  game.m_Block = &block;

  SceneObject& ui = kit::canvas();
  // The prompt and its two lines of rules go away together at the first touch.
  Text& start = kit::text(ui, "Start Text", "Touch to start", {0.5f, 0.5f}, {0, -60}, {700, 80}, 58);
  start.bold = true;
  start.color = kit::kCyan;
  kit::text(start.object(), "Rule 1", "Remember the digits,", {0.5f, 0.5f}, {0, 200}, {700, 70}, 46);
  kit::text(start.object(), "Rule 2", "then touch them, smallest first.", {0.5f, 0.5f}, {0, 135}, {780, 70}, 44);
  game.m_TextStart = &start;

  // Wide enough for a three-digit step on one line, and still clear of the back button.
  Text& step = kit::text(ui, "Step", "Curent Step :0", {0.5f, 1}, {0, -75}, {560, 90}, 54);
  step.bold = true;
  step.color = kit::kCyan;
  step.object().set_active(false);
  game.m_Count = &step;

  game.scoreManager = &ScoreManager::create(ui, ScoreManagerDef{.y_move = 80, .scorecount = 1, .font_size = 60});
  // The pop-up rises in the band under the board, whatever the window's height.
  RectTransform& popup = *game.scoreManager->scoreTextTransform;
  popup.anchor_min = popup.anchor_max = {0.5f, 0};
  popup.anchored_position = {0, 70};

  Image& back = kit::image(ui, "Back", "sprites/ui/back.png", {0, 1}, {75, -75}, {100, 100});
  back.object().add<Button>().add_listener([&game] { game.Back(); });
}
