/*
 * Builds the circle scene: the board of cells, the introduction animation, the labels and the
 * buttons, all wired to one C_Game4. The start button calls f_StartBut, which sets the animator's
 * "start" flag; the animation then pops the cells up, sweeps a line over them and finally calls
 * f_CanStart, which lets the game's update begin. The cells are created in index order, and
 * ml_Cell, the board's children and cell_position all rely on that same order.
 */
#include "circle/circle_scene.h"

#include <cmath>
#include <string>

#include "circle/can_start.h"
#include "circle/circle_game.h"
#include "shell/board_scene.h"
#include "shell/round_cell.h"
#include "shell/scene_kit.h"
#include "shell/score_manager.h"

using namespace engine;

namespace {

// Pictures are loaded at kSpritePixels / kCellSize pixels per unit, so one 256 pixels wide spans
// 1.45 world units.
constexpr float kSpritePixels = 256;
constexpr float kCellSize = 1.45f;
constexpr float kPitch = 1.7f;
constexpr float kBoardCentreY = 0;
constexpr float kTopBand = 170;
constexpr float kBottomBand = 330;

// The introduction: the cells pop up row by row with a blick each row, then a cyan line
// sweeps down the board with its own sound, and the game may begin.
constexpr float kPopRow = 0.18f;
// With four rows the last pop ends at 3 * 0.18 + 0.3 = 0.84 s, just before the sweep begins.
constexpr float kSweepStart = 0.9f;
constexpr float kSweepLength = 0.8f;

// Half the board's height, from its centre to the outer edge of the end cells: four rows give 3 *
// 1.7 / 2 + 0.725 = 3.275. The width is taken from it too, so the board has to be square.
float board_half() { return (circle::kRows - 1) * kPitch * 0.5f + kCellSize * 0.5f; }

// 0 → 1 with a small overshoot, over `length` seconds from `from`.
float pop(float t, float from, float length) {
  // Clamping holds the value at 0 before the start and at 1 after the end, where the sine term
  // vanishes. Halfway it gives 0.5 + 0.25 = 0.75, ahead of a linear rise.
  float u = clamp01((t - from) / length);
  return u + std::sin(u * 3.14159265f) * 0.25f;
}

void build_intro(C_Game4& game, SceneObject& board) {
  SceneObject& intro = create_object("Intro");
  C_CanStart& can = intro.add<C_CanStart>();
  can.blick = assets::clip("sounds/blick.wav");
  can.blickLine = assets::clip("sounds/blick_line.wav");

  SpriteRenderer& line = kit::sprite("Sweep", "sprites/white.png", {0, 0, -1}, 8, nullptr, 30);
  line.color = kit::kCyan.with_alpha(0);
  float width = circle::kColumns * kPitch + 0.4f;
  line.object().transform.local_scale = {width, 0.08f, 1};

  Animator& anim = intro.add<Animator>();
  std::vector<SceneObject*> cells;
  // The children are taken in creation order, so child i is the cell with index i and its row
  // follows from i.
  for (int i = 0; i < circle::kCellCount; ++i) cells.push_back(board.child(static_cast<std::size_t>(i)));
  auto place_cells = [cells](float t) {
    for (int i = 0; i < circle::kCellCount; ++i) {
      // The integer division gives every cell of a row the same start time. Rows start 0.18 s
      // apart but take 0.3 s, so each overlaps the next.
      float s = pop(t, (i / circle::kColumns) * kPopRow, 0.3f);
      cells[static_cast<std::size_t>(i)]->transform.local_scale = {s, s, 1};
    }
  };
  // Before the start the board rests at full size.
  anim.add_state({.name = "Idle", .length = 1, .loop = true, .sample = [place_cells](float) { place_cells(10); }});
  // The length has to reach at least 0.9 + 0.8 = 1.7 s for the sweep to finish before Ready takes
  // over.
  AnimationState run{.name = "Intro", .length = circle::kIntroLength, .loop = false};
  SpriteRenderer* sweep = &line;
  float top = kBoardCentreY + board_half();
  run.sample = [place_cells, sweep, top](float t) {
    place_cells(t);
    float u = (t - kSweepStart) / kSweepLength;
    bool on = u >= 0 && u <= 1;
    // The line is hidden outside the sweep, half opaque at its ends and fully opaque midway: at
    // 1.3 s u is 0.5, alpha is 1 and the line is at the board's centre.
    sweep->color = kit::kCyan.with_alpha(on ? 1 - std::fabs(u - 0.5f) : 0);
    sweep->object().transform.local_position = {0, top - clamp01(u) * 2 * board_half(), -1};
  };
  C_CanStart* cs = &can;
  for (int row = 0; row < circle::kRows; ++row)
    run.events.push_back({0.02f + row * kPopRow, [cs] { cs->f_PlaySound(); }});
  run.events.push_back({kSweepStart, [cs] { cs->f_PlayLineSound(); }});
  // This event is what opens the game; without it C_Game4::update would wait for ever.
  run.events.push_back({circle::kIntroLength, [cs] { cs->f_CanStart(); }});
  run.next = "Ready";
  anim.add_state(std::move(run));
  anim.add_state({.name = "Ready", .length = 1, .loop = true, .sample = [place_cells](float) { place_cells(10); }});
  anim.set_default_state("Idle");
  // Only this transition leaves Idle, so the introduction does not play until f_StartBut sets the
  // flag.
  anim.add_transition({.from = "Idle", .to = "Intro", .boolean = "start", .when = true});
  game.ma_Animator = &anim;
}

}  // namespace

namespace circle {
// Row 0 is at the top and the grid is centred. On a four by four board index 5 is row 1, column 1,
// which gives (-0.85, 0.85).
Vec2 cell_position(int index) {
  int row = index / kColumns, col = index % kColumns;
  return {(static_cast<float>(col) - (kColumns - 1) * 0.5f) * kPitch,
          kBoardCentreY + ((kRows - 1) * 0.5f - static_cast<float>(row)) * kPitch};
}
}  // namespace circle

void build_circle_scene() {
  float half = board_half() + 0.15f;
  BoardScene scene(
      {.board = {-half, kBoardCentreY - half, 2 * half, 2 * half}, .top_band = kTopBand, .bottom_band = kBottomBand});
  C_Game4& game = scene.controller<C_Game4>();

  // The fixed board: cells named 1 to 16, numbered from their names.
  SceneObject& board = create_object("Board");
  SpritePtr light = assets::sprite("sprites/cells/cell_light.png", kSpritePixels / kCellSize);
  SpritePtr dark = assets::sprite("sprites/cells/cell_dark.png", kSpritePixels / kCellSize);
  for (int i = 0; i < circle::kCellCount; ++i) {
    Vec2 p = circle::cell_position(i);
    SpriteRenderer& r = kit::sprite(std::to_string(i + 1), "sprites/cells/cell_default.png", {p.x, p.y, 0},
                                    kSpritePixels / kCellSize, &board, 10);
    SceneObject& o = r.object();
    // f_GetItem ignores colliders without this tag.
    o.tag = "GameItem";
    // The touch area is 1.305 units wide on a pitch of 1.7, which leaves a gap of 0.395 between
    // neighbours where a touch hits no cell.
    o.add<BoxCollider>().set_size({kCellSize * 0.9f, kCellSize * 0.9f, 0.2f});
    C_Cell& cell = o.add<C_Cell>();
    cell.AutoID = true;
    cell.Circle_True = light;
    cell.Circle_False = dark;
    game.ml_Cell.push_back(&cell);
  }

  game.m_Block = &scene.blocker({0, kBoardCentreY}, {60, 60});

  // Must come after the cell loop, since it collects the board's children; it also sets the
  // animator that f_StartBut needs.
  build_intro(game, board);

  SceneObject& ui = scene.ui();
  Text& step = scene.step_label("Step : 0");
  game.m_StepText = &step;
  game.step = &step;

  Text& info = kit::text(ui, "Info", "Watch the circles that light up,", {0.5f, 0}, {0, 290}, {760, 60}, 42);
  // Made a child of Info because f_StartBut switches off only the Info object.
  kit::text(info.object(), "Info 2", "then touch the same circles.", {0.5f, 0.5f}, {0, -55}, {760, 60}, 42);
  game.info = &info;

  Image& start_image = kit::image(ui, "Start", "sprites/ui/start.png", {0.5f, 0}, {0, 110}, {360, 126});
  Button& start = start_image.object().add<Button>();
  start.target = &start_image;
  Text& start_label = kit::text(start_image.object(), "Start Label", "Start", {0.5f, 0.5f}, {0, 4}, {360, 126}, 56);
  start_label.bold = true;
  start_label.color = kit::kNavy;
  // The capture refers to the component itself, not to a local, so it remains valid after this
  // function returns for as long as the controller lives.
  start.add_listener([&game] { game.f_StartBut(); });
  game.startBut = &start;

  game.scoreManager = &scene.score_popup_under_board({.y_move = 80, .scorecount = 1, .font_size = 60}, 120);
  scene.back_button([&game] { game.Back(); });
}
