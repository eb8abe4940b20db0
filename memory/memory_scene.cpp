#include "memory/memory_scene.h"

#include <algorithm>
#include <string>

#include "memory/memory_cell.h"
#include "memory/memory_game.h"
#include "memory/memory_task.h"
#include "shell/board_scene.h"
#include "shell/scene_kit.h"
#include "shell/score_manager.h"
#include "shell/sound.h"

using namespace engine;

namespace {

// The portrait layout, in world units: the view shows at least this much on any window shape.
constexpr float kHalfHeight = 6.4f;
constexpr float kHalfWidth = 3.5f;

constexpr float kCellSize = 1.9f;
constexpr float kCellPitch = 2.1f;
constexpr float kBoardCentreY = -0.9f;
constexpr float kPictureSize = 1.45f;

constexpr float kTaskWindowY = 3.6f;
constexpr float kTaskFrameSize = 2.3f;
constexpr float kTaskPictureSize = 1.8f;
constexpr float kStepLabelY = 5.5f;

constexpr float kSpritePixels = 256;

constexpr Color kCellColor{0.22f, 0.3f, 0.58f, 1};

SpriteRenderer& sized_sprite(std::string name, std::string_view path, Vec3 pos, float world_size, SceneObject* parent,
                             int order) {
  return kit::sprite(std::move(name), path, pos, kSpritePixels / world_size, parent, order);
}

}  // namespace

namespace memory {
Vec2 cell_position(int id) {
  int row = id / 3, col = id % 3;
  return {(static_cast<float>(col) - 1) * kCellPitch, kBoardCentreY + (1 - static_cast<float>(row)) * kCellPitch};
}
}  // namespace memory

void build_memory_scene() {
  // The whole board and task window stay in view: a window narrower than the portrait shape
  // shows more height instead of cutting the board's sides.
  BoardScene scene({.board = {-kHalfWidth, -kHalfHeight, 2 * kHalfWidth, 2 * kHalfHeight}});
  C_MainGame2& game = scene.controller<C_MainGame2>();
  for (int id = 0; id < memory::kCellCount; ++id)
    game.ml_Sprite.push_back(
        assets::sprite("sprites/memory/pic_" + std::to_string(id) + ".png", kSpritePixels / kPictureSize));

  // The step label and the task window above the board.
  TextLabel& step = kit::label("Step", "Curent Step :1", {0, kStepLabelY, 0}, 0.5f);
  step.bold = true;
  game.m_TextStart = &step;

  SpriteRenderer& frame =
      sized_sprite("Task Frame", "sprites/rounded_rect.png", {0, kTaskWindowY, 1}, kTaskFrameSize + 0.16f, nullptr, 1);
  frame.color = kit::kCyan;
  sized_sprite("Task Inner", "sprites/rounded_rect.png", {0, 0, 0}, kTaskFrameSize, &frame.object(), 2).color =
      kit::kNavy;
  SceneObject& window = create_object("Task Window", &frame.object());
  SpriteRenderer& shown = window.add<SpriteRenderer>();
  shown.order_in_layer = 3;
  // Pictures are drawn at the task window's own size, not at the cells' size.
  window.transform.local_scale = {kTaskPictureSize / kPictureSize, kTaskPictureSize / kPictureSize, 1};
  game.ms_TaskWindow = &shown;

  // The nine cells, each with its picture on top.
  SceneObject& board = create_object("Board");
  for (int id = 0; id < memory::kCellCount; ++id) {
    Vec2 p = memory::cell_position(id);
    SpriteRenderer& cell_sprite =
        sized_sprite("Cell " + std::to_string(id), "sprites/memory/cell.png", {p.x, p.y, 0}, kCellSize, &board, 4);
    cell_sprite.color = kCellColor;
    SceneObject& cell_object = cell_sprite.object();
    cell_object.tag = "GameItem";
    cell_object.add<BoxCollider>().set_size({kCellSize, kCellSize, 0.2f});
    C_MemoryCell& cell = cell_object.add<C_MemoryCell>();
    cell.m_IDl = id;
    cell.trueColor = kit::kGreen;
    cell.falseColor = kit::kRed;
    SceneObject& picture = create_object("Picture", &cell_object);
    SpriteRenderer& pic = picture.add<SpriteRenderer>();
    pic.sprite = game.ml_Sprite.at(static_cast<std::size_t>(id));
    pic.order_in_layer = 5;
  }

  // The blocker lies between the camera and the cells; until the first task has been shown
  // the cells stay blocked.
  game.m_Block = &scene.blocker({0, kBoardCentreY}, {3 * kCellPitch + 0.4f, 3 * kCellPitch + 0.4f});

  game.scoreManager = &scene.score_popup({.y_move = 100, .scorecount = 1, .position = {0, -580}});

  Button& start = kit::button(scene.ui(), "Start", "Start", {0.5f, 0}, {0, 130}, {380, 120}, nullptr);
  SceneObject* start_object = &start.object();
  start.add_listener([&game, start_object] {
    // Once the first task is under way the game starts every later task itself.
    start_object->set_active(false);
    game.f_StartGame();
  });

  scene.back_button([&game] { game.Back(); });
}
