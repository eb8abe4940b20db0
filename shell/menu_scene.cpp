#include "shell/menu_scene.h"

#include <memory>

#include "engine/backend/backend.h"
#include "rating/rating_scene.h"
#include "shell/base_view.h"
#include "shell/border.h"
#include "shell/button_scale.h"
#include "shell/button_type.h"
#include "shell/effects.h"
#include "shell/layers.h"
#include "shell/leaderboard.h"
#include "shell/main_menu.h"
#include "shell/particles_work.h"
#include "shell/scene_kit.h"
#include "shell/scenes.h"
#include "shell/start_main.h"
#include "shell/wheel.h"

using namespace engine;

namespace {

// The wheel order: picture, hue and name of each game, and the wheel angle that brings it to
// the front (the top). Parts sit counter-clockwise, 72 degrees apart.
struct GameSlot {
  const char* icon;
  const char* title;
  Color hue;
  float front_angle;
};
constexpr GameSlot kSlots[] = {
    {"sprites/menu/icon_pair.png", "Pairs", kit::kYellow, 0},
    {"sprites/menu/icon_memory.png", "Memory", kit::kCyan, -72},
    {"sprites/menu/icon_circle.png", "Circles", kit::kOrange, -144},
    {"sprites/menu/icon_numbers.png", "Numbers", kit::kGreen, 144},
    {"sprites/menu/icon_fifteen.png", "Fifteen", kit::kMagenta, 72},
};

constexpr float kWheelUi = 560;     // wheel diameter, UI units
constexpr float kPartRadius = 196;  // from the wheel's centre to a part's centre

// Where world and UI meet: the world view is stretched to the screen, the canvas only scaled,
// so a world point or size is turned into canvas units axis by axis.
struct Fit {
  float ppu_x, ppu_y, ui_scale;
  static Fit now() {
    Backend& b = Game::get().backend();
    float w = static_cast<float>(b.screen_width()), h = static_cast<float>(b.screen_height());
    float half = BaseView::OrthographicSize;
    return {w / (2 * half * (BaseView::CameraWidth / BaseView::CameraHeight)), h / (2 * half), Canvas::scale()};
  }
  Vec2 ui(Vec2 world) const { return {world.x * ppu_x / ui_scale, world.y * ppu_y / ui_scale}; }
  // World scale that shows a square of `ui_size` canvas units as a square on screen.
  Vec3 world_scale(float ui_size, float world_size) const {
    return {ui_size * ui_scale / ppu_x / world_size, ui_size * ui_scale / ppu_y / world_size, 1};
  }
};

// The frame round the view as its four edge pieces (`prefix` + top, bottom, left, right), at
// 100 texels a unit: the top and bottom ones run the quad's width, the sides between them.
void frame_edges(QuadRenderer& q, const std::string& prefix) {
  TexturePtr top = assets::texture(prefix + "top.png"), bottom = assets::texture(prefix + "bottom.png"),
             left = assets::texture(prefix + "left.png"), right = assets::texture(prefix + "right.png");
  // A piece that is missing takes no room.
  auto wide = [](const TexturePtr& t) { return t ? static_cast<float>(t->width) / 100 : 0.0f; };
  auto high = [](const TexturePtr& t) { return t ? static_cast<float>(t->height) / 100 : 0.0f; };
  const float w = q.size.x, h = q.size.y;
  const float top_h = high(top), bottom_h = high(bottom), left_w = wide(left), right_w = wide(right);
  q.pieces = {{{0, h - top_h, w, top_h}, top},
              {{0, 0, w, bottom_h}, bottom},
              {{0, bottom_h, left_w, h - top_h - bottom_h}, left},
              {{w - right_w, bottom_h, right_w, h - top_h - bottom_h}, right}};
}

SpriteRenderer& world_sprite(std::string name, const char* path, Vec3 pos, float ppu, int order,
                             SceneObject* parent = nullptr, Color color = kit::kWhite) {
  SpriteRenderer& r = kit::sprite(std::move(name), path, pos, ppu, parent, order);
  r.sorting_layer = sorting_layer_id("Menu");
  r.color = color;
  return r;
}

// A world button: a plate and a label under one object that carries the collider. Both lie
// over the frame, whose edge line and corner ornaments run under the buttons' ends.
SceneObject& world_button(std::string name, std::string text, Vec3 pos, Color plate) {
  SceneObject& o = create_object(std::move(name));
  o.transform.local_position = pos;
  SpriteRenderer& p = world_sprite(o.name + " Plate", "sprites/rounded_rect.png", {0, 0, 0}, 256 / 0.72f, 6, &o, plate);
  p.sorting_layer = sorting_layer_id("Foreground");
  p.object().transform.local_scale = {1.55f / 0.72f, 1, 1};
  TextLabel& t = kit::label(o.name + " Label", std::move(text), {0, 0, -0.05f}, 0.27f, &o, kit::kNavy);
  t.bold = true;
  t.sorting_layer = sorting_layer_id("Foreground");
  t.order_in_layer = 7;
  o.add<BoxCollider>().set_size({1.55f, 0.72f, 0.2f});
  return o;
}

// Puts `item` just outside the left or right edge of the view on its first frame.
void start_off_scene(SceneObject& item, c_border::borderSide side, float distance) {
  SceneObject& marker = create_object(item.name + " Edge", nullptr);
  marker.transform.local_position = item.transform.local_position + Vec3{distance, 0, 0};
  c_border& b = item.add<c_border>();
  b.me_side = side;
  b.delta = &marker;
}

// Keeps a picture on the wheel upright while the wheel turns.
class UprightOnWheel : public Component {
 public:
  RectTransform* wheel = nullptr;
  void update() override {
    if (auto* rt = object().get<RectTransform>(); rt && wheel) rt->rotation = -wheel->rotation;
  }
};

Image& ui_image(SceneObject& parent, std::string name, const char* path, Vec2 pos, float size, Color color) {
  Image& img = kit::image(parent, std::move(name), path, {0.5f, 0.5f}, pos, {size, size}, color);
  img.raycast_target = false;
  return img;
}

}  // namespace

void build_menu_scene() {
  // Camera first: its view is fixed before the edge pieces measure it.
  Camera& cam = kit::camera(BaseView::OrthographicSize);
  cam.fixed_aspect = BaseView::CameraWidth / BaseView::CameraHeight;
  cam.object().add<BaseView>();
  const Fit fit = Fit::now();

  // The controller is added after its pieces, so that their own first-frame placement
  // (the edge pieces) comes before its opening animation moves them.
  SceneObject& ctl_obj = create_object("StartMain");
  struct {
    std::vector<Transform*> ml_Menu = std::vector<Transform*>(13, nullptr);
  } ctl;

  // 4: the night sky behind everything; it stays as it is.
  ctl.ml_Menu[4] = &kit::backdrop(cam).object().transform;

  // 10: the frame round the view, a flat mesh that fades in last.
  {
    SceneObject& o = create_object("Frame");
    o.transform.local_position = {0, 0, 1};
    QuadRenderer& q = o.add<QuadRenderer>();
    q.size = {BaseView::CameraWidth / 100, BaseView::CameraHeight / 100};
    frame_edges(q, "sprites/menu/frame_");
    C_Layers& layers = o.add<C_Layers>();
    layers.layer = "Foreground";
    layers.order = 0;
    ctl.ml_Menu[10] = &o.transform;
  }
  // 9: stars over the top of the picture; 7: the title among them.
  ctl.ml_Menu[9] =
      &world_sprite("Stars", "sprites/menu/stars.png", {0, 4.7f, 0}, 100, 1, nullptr, {1, 1, 1, 0}).object().transform;
  ctl.ml_Menu[7] = &world_sprite("Title", "sprites/menu/title.png", {0, 5.5f, 0}, 700 / 3.5f, 8, nullptr, {1, 1, 1, 0})
                        .object()
                        .transform;

  // 8: the glow behind the wheel, growing from nothing.
  {
    SpriteRenderer& g =
        world_sprite("Glow", "sprites/menu/glow.png", {0, 0, 0.5f}, 128 / 7.2f, 1, nullptr, {0.35f, 0.85f, 1, 0.55f});
    g.object().transform.local_scale = {0, 0, 1};
    ctl.ml_Menu[8] = &g.object().transform;
  }
  // 1: the halo round the wheel, dropping into place; kept round on any screen.
  {
    SceneObject& holder = create_object("Halo");
    holder.transform.local_position = {0, -3, 0.4f};
    SpriteRenderer& h = world_sprite("Halo Ring", "sprites/menu/wheel_halo.png", {0, 0, 0}, 100, 3, &holder);
    h.object().transform.local_scale = fit.world_scale(kWheelUi * 1.16f, 7.2f);
    ctl.ml_Menu[1] = &holder.transform;
  }
  // 5 and 6: light bars beside the wheel, opening sideways (mirror images of each other).
  for (int side = 0; side < 2; ++side) {
    SceneObject& bar = create_object(side == 0 ? "Light Bar Left" : "Light Bar Right");
    bar.transform.local_position = {side == 0 ? -3.5f : 3.5f, 0, 0.3f};
    bar.transform.local_scale = {0, 1, 1};
    SpriteRenderer& s = world_sprite(bar.name + " Glow",
                                     side == 0 ? "sprites/menu/light_bar_left.png" : "sprites/menu/light_bar_right.png",
                                     {0, 0, 0}, 150, 2, &bar);
    // The stretch ends at 17.6 times this, the bar's own width.
    s.object().transform.local_scale = {(side == 0 ? 1 : -1) / 17.6f, 1, 1};
    ctl.ml_Menu[5 + side] = &bar.transform;
  }
  // 2: the records button, 3: the maker's other game; both fly in from outside the edges.
  {
    SceneObject& scores = world_button("Scores", "Records", {-3, 5.55f, 0}, kit::kCyan);
    scores.tag = "but";
    scores.add<C_ButtonType>().me_ButtonType = C_Enums::ButtonType::leaderbord;
    start_off_scene(scores, c_border::borderSide::leftOffScene, 0.9f);
    ctl.ml_Menu[2] = &scores.transform;

    SceneObject& other = world_button("42", "Stackory", {3, 5.55f, 0}, kit::kYellow);
    other.tag = "Levels";
    start_off_scene(other, c_border::borderSide::rightOffScene, 0.9f);
    ctl.ml_Menu[3] = &other.transform;
  }
  // 0: the bottom bar rising from below; 12: on it, the picture puzzle's medallion, a level
  // object touchable once the opening has ended; 11: the medallion's picture.
  {
    SceneObject& bar = create_object("Bottom Bar");
    bar.transform.local_position = {0.65f, -11, 0.2f};
    SpriteRenderer& plate = world_sprite("Bottom Plate", "sprites/rounded_rect.png", {-0.65f, 0, 0}, 256 / 1.3f, 4,
                                         &bar, {0.1f, 0.15f, 0.32f, 0.85f});
    plate.object().transform.local_scale = {7.3f / 1.3f, 1, 1};

    SceneObject& medal = create_object(std::to_string(scenes::kPictureFifteen), &bar);
    medal.tag = "Levels";
    medal.transform.local_position = {-0.65f, 0, -0.1f};
    medal.add<SphereCollider>().radius = 0.6f;
    // The puzzle's picture made small ahead: read whole, the big one cost 14 ms at each visit.
    SpriteRenderer& face = world_sprite("Medallion Picture", "sprites/menu/medallion_picture.png", {0, 0, 0}, 256 / 0.8f, 7,
                                        &medal, {1, 1, 1, 0});
    world_sprite("Medallion Ring", "sprites/ring.png", {0, 0, -0.01f}, 256 / 1.22f, 8, &medal, kit::kCyan);
    ctl.ml_Menu[11] = &face.object().transform;
    ctl.ml_Menu[12] = &medal.transform;
    ctl.ml_Menu[0] = &bar.transform;
  }

  // The UI: score, wheel, the front game's name, and the store links.
  SceneObject& ui = kit::canvas("Menu Canvas");
  MainMenu_new& menu = create_object("MainMenu").add<MainMenu_new>();
  // A backing keeps the stars from shining through between the letters.
  kit::image(ui, "Score Backing", "sprites/rounded_rect.png", {0.5f, 0.5f}, fit.ui({0, 3.62f}), {520, 66},
             kit::kNavy.with_alpha(0.8f))
      .raycast_target = false;
  Text& score = kit::text(ui, "Score", "Total score: 0", {0.5f, 0.5f}, fit.ui({0, 3.62f}), {760, 70}, 42);
  score.bold = true;
  score.color = kit::kCyan;
  menu.score = &score;

  SceneObject& wheel_root = kit::ui_object(ui, "Wheel Root", {0.5f, 0.5f}, {0, 0}, {kWheelUi, kWheelUi});
  PanelGroup& wheel_group = wheel_root.add<PanelGroup>();
  SceneObject& wheel_obj = kit::ui_object(wheel_root, "Wheel", {0.5f, 0.5f}, {0, 0}, {kWheelUi, kWheelUi});
  RectTransform* wheel_rt = wheel_obj.get<RectTransform>();
  ui_image(wheel_obj, "Wheel Base", "sprites/circle.png", {0, 0}, kWheelUi, {0.05f, 0.09f, 0.24f, 0.72f});
  ui_image(wheel_obj, "Wheel Hub", "sprites/menu/wheel_center.png", {0, 0}, 250, kit::kWhite);

  C_Circle& circle = create_object("Circle").add<C_Circle>();
  circle.m_Circle = wheel_rt;
  circle.mainMenu_New = &menu;
  circle.activeColor = kit::kWhite;
  circle.disactiveColor = {0.62f, 0.7f, 0.9f, 0.5f};
  for (int i = 0; i < 5; ++i) {
    const GameSlot& g = kSlots[i];
    float rad = (90.0f + 72.0f * static_cast<float>(i)) * 3.14159265f / 180.0f;
    Vec2 at{kPartRadius * std::cos(rad), kPartRadius * std::sin(rad)};
    std::string n = std::to_string(i);
    SceneObject& part = kit::ui_object(wheel_obj, "Part " + n, {0.5f, 0.5f}, at, {190, 190});
    part.add<UprightOnWheel>().wheel = wheel_rt;
    ui_image(part, "Plate " + n, "sprites/circle.png", {0, 0}, 150, g.hue.with_alpha(0.4f));
    WheelPart wp;
    wp.holoBack = &ui_image(part, "Holo " + n, "sprites/menu/wheel_part.png", {0, 0}, 168, kit::kWhite);
    wp.itemName = &ui_image(part, "Icon " + n, g.icon, {0, 0}, 118, kit::kWhite);
    Image& zone = kit::image(part, "Zone " + n, "sprites/ring.png", {0.5f, 0.5f}, {0, 0}, {186, 186}, kit::kWhite);
    Button& b = zone.object().add<Button>();
    float angle = g.front_angle;
    b.add_listener([&circle, i, angle] {
      circle.SetIndex(i);
      circle.f_RotateCircle(angle);
    });
    wp.touchZone = &zone;
    wp.title = g.title;
    circle.wheelParts.push_back(wp);
  }

  // The start control in the hub, with a burst of sparks as the game is chosen.
  SceneObject& burst = create_object("Start Burst");
  burst.transform.local_position = {0, 0, -0.5f};
  ParticleSystem& ps = burst.add<ParticleSystem>();
  ps.sprite = assets::sprite("sprites/circle.png", 256 / 0.5f);
  ps.settings = {.duration = 0.7f,
                 .rate = 0,
                 .burst = 48,
                 .lifetime = 0.8f,
                 .speed_min = 2.5f,
                 .speed_max = 4.5f,
                 .size_start = 0.22f,
                 .size_end = 0,
                 .color_start = kit::kCyan,
                 .color_end = kit::kWhite.with_alpha(0)};
  ps.sorting_layer = sorting_layer_id("Text");
  burst.add<ParticleLifwTime>();
  burst.set_active(false);

  Image& start = kit::image(wheel_root, "Start", "sprites/menu/start_button.png", {0.5f, 0.5f}, {0, 0}, {176, 176});
  ParticleWork& sparks = start.object().add<ParticleWork>();
  sparks.particle1 = &burst;
  Button& start_button = start.object().add<Button>();
  auto fired = std::make_shared<bool>(false);
  start_button.add_listener([&circle, &sparks, fired] {
    // The burst removes itself when it has run; it is fired once.
    if (!*fired) sparks.ParticleAction();
    *fired = true;
    circle.StartLevel();
  });

  Text& title = kit::text(ui, "Game Name", "", {0.5f, 0.5f}, fit.ui({0, -3.3f}), {700, 80}, 54);
  title.bold = true;
  circle.m_Title = &title;

  // The store links sit on the bottom bar, left and right of the medallion.
  auto link = [&](const char* name, const char* label, float x, void (MainMenu_new::*fn)()) {
    Button& b = kit::button(ui, name, label, {0.5f, 0.5f}, fit.ui({x, -4.5f}), {246, 80}, nullptr);
    buttonScale& squeeze = b.object().add<buttonScale>();
    b.add_listener([&menu, &squeeze, fn] {
      squeeze.buttonClick();
      (menu.*fn)();
    });
  };
  link("Rate", "Rate", -2.45f, &MainMenu_new::Rate);
  link("Other Games", "More games", 2.45f, &MainMenu_new::OtherGames);

  C_StartMain& start_main = ctl_obj.add<C_StartMain>();
  start_main.manCurve = AnimationCurve{{0, 0, 0, 0}, {0.55f, 0.8f, 1.4f, 1.4f}, {1, 1, 0, 0}};
  start_main.ml_Menu = ctl.ml_Menu;
  build_leaderboard(start_main, &wheel_group, {0, 0.1f, -0.5f});
  create_object("Effects").add<C_Effects>();
  build_rate_popup(ui.add<PanelGroup>());
}
