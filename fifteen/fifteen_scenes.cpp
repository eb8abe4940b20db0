#include "fifteen/fifteen_scenes.h"

#include <algorithm>

#include "ads/ad_manager.h"
#include "fifteen/fifteen_number.h"
#include "fifteen/picture_game.h"
#include "shell/board_view.h"
#include "shell/scene_kit.h"
#include "shell/scenes.h"
#include "shell/score_manager.h"
#include "shell/sound.h"

using namespace engine;
using Assets::scripts::Fifteen::C_Game;
using Assets::scripts::Fifteen::FifteenNumber;

namespace {

// The on-screen back buttons count an advert step before they leave.
void back_to_menu() {
  GoogleAdManager::ShowInterStitialByStep();
  play_effect(12);
  Game::get().load_scene(scenes::kMenu);
}

// Frames the picture board: the slicing lays it out for a camera on the origin, centred on
// (2, 2) and wider than a phone's view, so the camera follows once the board is made, leaving
// room above for the title and below for the back button at any window shape.
class PictureView : public Component {
 public:
  C_Game* game = nullptr;
  SpriteRenderer* backdrop = nullptr;
  Text* title = nullptr;
  Text* solved = nullptr;

  void update() override {
    if (!game || game->a_sr.empty() || !game->a_sr[0]) return;
    Camera* cam = Camera::main();
    if (!cam) return;
    if (!hidden_whole_) {
      // The whole picture stays behind the board at the origin, off-centre from it; it would only
      // confuse the eye, so it is kept but not drawn.
      if (SceneObject* whole = Game::get().find("WholePicture")) whole->set_active(false);
      hidden_whole_ = true;
    }
    Vec2 tile = game->a_sr[0]->sprite ? game->a_sr[0]->sprite->world_size() : Vec2{1, 1};
    float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
    for (const Vec3& p : game->m_toWin) {
      minx = std::min(minx, p.x - tile.x / 2);
      maxx = std::max(maxx, p.x + tile.x / 2);
      miny = std::min(miny, p.y - tile.y / 2);
      maxy = std::max(maxy, p.y + tile.y / 2);
    }
    const float bw = maxx - minx, bh = maxy - miny;
    // Title above and the back button below keep their bands clear of the board.
    if (BoardView* view = cam->object().get<BoardView>()) {
      view->board = {minx, miny, bw, bh};
      view->top_band = 170;
      view->bottom_band = 220;
      view->fit();
    }
    const float view_h = cam->orthographic_size * 2;
    const Vec3 centre = cam->transform().position();
    const float cx = centre.x, cy = centre.y;

    if (!plate_) {
      SceneObject& o = create_object("BoardPlate");
      plate_ = &o.add<QuadRenderer>();
      plate_->material_color = kit::kNavyLight;
      plate_->order_in_layer = -5;
    }
    const float pad = tile.x * 0.12f;
    plate_->size = {bw + 2 * pad, bh + 2 * pad};
    plate_->transform().local_position = {(minx + maxx) / 2, (miny + maxy) / 2, 0.5f};

    if (backdrop && backdrop->sprite && !backdrop->sprite->empty()) {
      float s = view_h / backdrop->sprite->world_size().y * 1.25f;
      backdrop->transform().local_position = {cx, cy, 5};
      backdrop->transform().local_scale = {s, s, 1};
    }
    if (solved) solved->object().set_active(!C_Game::_go);
    if (title) title->object().set_active(C_Game::_go);
  }

 private:
  bool hidden_whole_ = false;
  QuadRenderer* plate_ = nullptr;
};

}  // namespace

void build_fifteen_number_scene() {
  // The slicing lays the board out for this camera as it stands; the view keeps it unstretched.
  Camera& cam = kit::camera(6.4f);
  cam.object().add<BoardView>();
  kit::backdrop(cam);
  SceneObject& ui = kit::canvas();

  FifteenNumber& game = create_object("FifteenNumber").add<FifteenNumber>();

  Text& time = kit::text(ui, "Time", "TIME :0", {0.5f, 1}, {0, -90}, {760, 90}, 64);
  time.bold = true;
  time.object().set_active(false);

  Text& win = kit::text(ui, "WinText", "YOU WIN!", {0.5f, 0.5f}, {0, 380}, {760, 120}, 88);
  win.bold = true;
  win.color = kit::kCyan;
  win.object().set_active(false);
  Text& this_time = kit::text(ui, "WinTextTimeCount", "", {0.5f, 0.5f}, {0, 260}, {760, 80}, 52);
  this_time.object().set_active(false);
  Text& last_time = kit::text(ui, "WinTextLastTimeCount", "", {0.5f, 0.5f}, {0, 180}, {760, 80}, 52);
  last_time.color = kit::kYellow;
  last_time.object().set_active(false);
  Text& info = kit::text(ui, "Info", "Slide the tiles into order, 1 to 15.\nTouch a tile next to the empty slot.",
                         {0.5f, 0.5f}, {0, -140}, {740, 140}, 40);

  Button& start = kit::button(ui, "Start", "START", {0.5f, 0}, {0, 330}, {380, 120}, nullptr);
  SceneObject* start_object = &start.object();
  start.add_listener([&game, start_object] { game.f_Start(start_object); });
  kit::button(
      ui, "Back", "BACK", {0.5f, 0}, {0, 150}, {300, 100}, [&game] { game.Back(); }, kit::kWhite);

  game.winText = &win;
  game.winTextTimeCount = &this_time;
  game.winTextLastTimeCount = &last_time;
  game.time = &time;
  game.info = &info;
  game.scoreManager = &ScoreManager::create(ui, ScoreManagerDef{.y_move = 80, .scorecount = 1, .position = {0, 40}});
}

void build_fifteen_picture_scene() {
  Camera& cam = kit::camera(6.4f);
  // Framed on the board once it is cut (PictureView below).
  cam.object().add<BoardView>();
  SpriteRenderer& backdrop = kit::backdrop(cam);
  SceneObject& ui = kit::canvas();

  C_Game& game = create_object("Game").add<C_Game>();
  game.sp = assets::texture("sprites/fifteen/picture.png");

  Text& title = kit::text(ui, "Title", "PICTURE PUZZLE", {0.5f, 1}, {0, -80}, {760, 90}, 60);
  title.bold = true;
  title.color = kit::kCyan;
  Text& solved = kit::text(ui, "Solved", "WELL DONE!", {0.5f, 1}, {0, -80}, {760, 90}, 60);
  solved.bold = true;
  solved.color = kit::kYellow;
  solved.object().set_active(false);
  kit::button(ui, "Back", "BACK", {0.5f, 0}, {0, 110}, {300, 100}, back_to_menu, kit::kWhite);

  PictureView& view = create_object("PictureView").add<PictureView>();
  view.game = &game;
  view.backdrop = &backdrop;
  view.title = &title;
  view.solved = &solved;
}
