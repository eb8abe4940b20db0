#include "pair/pair_scene.h"

#include <array>
#include <string>

#include "pair/button_control.h"
#include "pair/game_item.h"
#include "pair/init_game.h"
#include "pair/pair_control.h"
#include "pair/pair_rules.h"
#include "pair/pair_ui.h"
#include "shell/board_scene.h"
#include "shell/effects.h"
#include "shell/particles_work.h"
#include "shell/scene_kit.h"
#include "shell/score_manager.h"

using namespace engine;

namespace {

// An item's card in its own units; it rests at scale 0.5, so a card is 1.28 by 1.08 world
// units in a grid 1.4 by 1.2 apart.
constexpr float kCardPixels = 100;
constexpr float kPictureSize = 1.6f;
// Items come from the template this small and grow to their resting scale.
constexpr Vec3 kTemplateScale{0.05f, 0.05f, 0.5f};
// A turn: narrow to nothing on one face, widen on the other.
constexpr float kTurnLength = 0.3f;

// The largest board ("5x4") with its cards, which the view keeps whole.
constexpr Rect kBoardRange{-2.85f, -3.05f, 5.7f, 6.1f};
// The size and speed panel only shows while no board stands, so the board may reach down
// over it; the band below keeps the score pop-up clear.
constexpr float kTopBand = 270;
constexpr float kBottomBand = 110;

constexpr std::array<float, 3> kSpeeds{1, 1.5f, 2};

// The card's two faces, shown one at a time, and how wide the card is drawn.
struct Faces {
  SceneObject* card;
  SpriteRenderer* back;
  SpriteRenderer* face;
  SpriteRenderer* picture;

  void show(bool face_up, float width) const {
    back->set_enabled(!face_up);
    face->set_enabled(face_up);
    picture->set_enabled(face_up);
    card->transform.local_scale = {width, 1, 1};
  }
};

// One half of a turn narrows the card on its old face, the other widens it on the new one.
void turn(const Faces& f, float t, bool to_face_up) {
  float u = clamp01(t / kTurnLength);
  if (u < 0.5f)
    f.show(!to_face_up, 1 - 2 * u);
  else
    f.show(to_face_up, 2 * u - 1);
}

SceneObject& make_sparkle(SceneObject* parent) {
  SceneObject& o = create_object("Pair Sparkle", parent);
  ParticleSystem& ps = o.add<ParticleSystem>();
  ps.sprite = assets::sprite("sprites/circle.png", 256);
  ps.settings = {.duration = 0.7f,
                 .rate = 0,
                 .burst = 26,
                 .lifetime = 0.7f,
                 .speed_min = 1.2f,
                 .speed_max = 3.2f,
                 .size_start = 0.22f,
                 .size_end = 0,
                 .color_start = kit::kCyan,
                 .color_end = kit::kWhite.with_alpha(0),
                 .gravity = {0, -2.5f}};
  ps.sorting_layer = 10;
  o.add<ParticleLifwTime>();
  return o;
}

SceneObject& make_item(SceneObject* parent) {
  SceneObject& o = create_object("Item", parent);
  o.tag = "GameItem";
  o.transform.local_scale = kTemplateScale;
  SpritePtr back_sprite = assets::sprite("sprites/pair/back.png", kCardPixels);
  Vec2 card = back_sprite->world_size();
  o.add<BoxCollider>().set_size({card.x, card.y, 0.2f});

  SceneObject& card_object = create_object("Card", &o);
  SpriteRenderer& back = card_object.add<SpriteRenderer>();
  back.sprite = back_sprite;
  back.order_in_layer = 10;
  SpriteRenderer& face = kit::sprite("Face", "sprites/pair/face.png", {0, 0, 0}, kCardPixels, &card_object, 10);
  SceneObject& picture_object = create_object("Picture", &card_object);
  SpriteRenderer& picture = picture_object.add<SpriteRenderer>();
  picture.order_in_layer = 11;

  C_GameItem& item = o.add<C_GameItem>();
  item.ms_ItemPucture = &picture;
  item.ml_Colors.assign(std::begin(pair::kTints), std::end(pair::kTints));
  item.particleDestroy = make_sparkle;

  // The turns switch the collider as they go: off as soon as the card starts to turn up, on
  // again once it lies face down.
  Faces faces{&card_object, &back, &face, &picture};
  C_GameItem* self = &item;
  Animator& anim = o.add<Animator>();
  anim.add_state({.name = "Down", .length = 1, .loop = true, .sample = [faces](float) { faces.show(false, 1); }});
  anim.add_state({.name = "TurnUp",
                  .length = kTurnLength,
                  .sample = [faces](float t) { turn(faces, t, true); },
                  .events = {{0, [self] { self->f_SetBoxColAn("false"); }}},
                  .next = "Up"});
  anim.add_state({.name = "Up", .length = 1, .loop = true, .sample = [faces](float) { faces.show(true, 1); }});
  anim.add_state({.name = "TurnDown",
                  .length = kTurnLength,
                  .sample = [faces](float t) { turn(faces, t, false); },
                  .events = {{kTurnLength, [self] { self->f_SetBoxColAn("true"); }}},
                  .next = "Down"});
  anim.set_default_state("Down");
  anim.add_transition({.from = "Down", .to = "TurnUp", .trigger = "true"});
  anim.add_transition({.from = "Up", .to = "TurnDown", .trigger = "false"});
  item.ms_Animator = &anim;
  faces.show(false, 1);
  return o;
}

// Keeps a knob over the slider's value, so the control reads as a slider at every value.
class SliderKnob : public Component {
 public:
  Slider* slider = nullptr;
  RectTransform* track = nullptr;

  void update() override {
    auto* rt = object().get<RectTransform>();
    if (!slider || !track || !rt) return;
    float w = track->size().x;
    rt->anchored_position = {(slider->normalized() - 0.5f) * w, 0};
  }
};

// The speed buttons: the chosen one lit, the others dark with light labels.
void light_speed(const std::array<Button*, kSpeeds.size()>& buttons, std::size_t chosen) {
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    bool on = k == chosen;
    if (Image* img = buttons[k]->target) img->color = on ? kit::kCyan : kit::kNavyLight;
    if (SceneObject* label = buttons[k]->object().find_child(buttons[k]->object().name + " Label"))
      if (Text* t = label->get<Text>()) t->color = on ? kit::kNavy : kit::kWhite;
  }
}

// A panel folded by C_Effects: it starts shut and is opened by the game.
SceneObject& panel(SceneObject& ui, std::string name, Vec2 anchor, Vec2 pos, Vec2 size) {
  SceneObject& p = kit::ui_object(ui, std::move(name), anchor, pos, size);
  p.get<RectTransform>()->scale = {1, 0};
  return p;
}

Text& caption(SceneObject& parent, std::string name, std::string value, Vec2 pos, Vec2 size, float font,
              Color color = kit::kWhite) {
  Text& t = kit::text(parent, std::move(name), std::move(value), {0.5f, 0.5f}, pos, size, font);
  t.bold = true;
  t.color = color;
  return t;
}

void build_size_and_speed_panel(SceneObject& ui, C_GameControl1& control, C_ButtonControll& buttons, C_UI& hud) {
  SceneObject& p = panel(ui, "Speed Panel", {0.5f, 0}, {0, 245}, {760, 450});
  control.m_SpeemPanel = &p;

  // The board size: a slider over the five sizes, its label beside it.
  caption(p, "Size Caption", "Board", {-290, 165}, {160, 60}, 40);
  Image& track =
      kit::image(p, "Size Slider", "sprites/rounded_rect.png", {0.5f, 0.5f}, {10, 165}, {380, 44}, kit::kNavyLight);
  Image& fill =
      kit::image(track.object(), "Size Fill", "sprites/rounded_rect.png", {0.5f, 0.5f}, {0, 0}, {380, 44}, kit::kCyan);
  fill.raycast_target = false;
  Slider& slider = track.object().add<Slider>();
  slider.min_value = 0;
  slider.max_value = static_cast<float>(std::size(pair::kBoardSizes) - 1);
  slider.whole_numbers = true;
  slider.fill = &fill;
  C_ButtonControll* b = &buttons;
  slider.add_listener([b](float v) { b->f_SetTypeOfGame(v); });
  Image& knob =
      kit::image(track.object(), "Size Knob", "sprites/circle.png", {0.5f, 0.5f}, {0, 0}, {64, 64}, kit::kWhite);
  knob.raycast_target = false;
  SliderKnob& k = knob.object().add<SliderKnob>();
  k.slider = &slider;
  k.track = track.object().get<RectTransform>();
  hud.m_SliderText = &caption(p, "Size Label", "3x2", {290, 165}, {160, 70}, 52, kit::kCyan);

  // Three speeds; the chosen one is lit.
  caption(p, "Speed Caption", "Speed", {-290, 70}, {160, 60}, 40);
  std::array<Button*, kSpeeds.size()> speed_buttons{};
  for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
    std::string speed = pair::float_text(kSpeeds[i]);
    std::string label = "x";
    label += speed;
    speed_buttons[i] = &kit::button(p, "Speed " + speed, label, {0.5f, 0.5f}, {-90 + 150 * static_cast<float>(i), 70},
                                    {130, 76}, nullptr);
  }
  light_speed(speed_buttons, 0);
  for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
    float speed = kSpeeds[i];
    speed_buttons[i]->add_listener([b, speed, speed_buttons, i] {
      b->f_SetSpeed(speed);
      light_speed(speed_buttons, i);
    });
  }

  // What a win of this size and speed adds to the total.
  Text& brings = caption(p, "Reward Caption", "A win brings", {-100, -20}, {360, 60}, 40);
  brings.alignment = TextAnchor::MiddleRight;
  Text& reward = caption(p, "Reward", "1", {200, -20}, {220, 64}, 52, kit::kYellow);
  reward.alignment = TextAnchor::MiddleLeft;
  hud.m_reward = &reward;

  C_GameControl1* c = &control;
  kit::button(p, "Start", "Start", {0.5f, 0.5f}, {0, -140}, {380, 120}, [b, c] {
    if (!C_ButtonControll::between_rounds()) return;
    b->f_StartGame();
    b->f_HideGameUI(*c->m_SpeemPanel);
    b->f_ShowGameUI(*c->m_GameUI);
  });
}

void build_round_panel(SceneObject& ui, C_GameControl1& control, C_UI& hud) {
  SceneObject& p = panel(ui, "Game Panel", {0.5f, 1}, {0, -190}, {640, 130});
  control.m_GameUI = &p;
  Image& bar_back =
      kit::image(p, "Time Bar Back", "sprites/rounded_rect.png", {0.5f, 0.5f}, {0, 35}, {600, 40}, kit::kNavyLight);
  bar_back.raycast_target = false;
  Image& bar = kit::image(bar_back.object(), "Time Bar", "sprites/rounded_rect.png", {0.5f, 0.5f}, {0, 0}, {592, 32},
                          kit::kCyan);
  bar.raycast_target = false;
  bar.fill_method = FillMethod::Horizontal;
  bar.fill_amount = 1;
  hud.m_TTL = &bar;
  hud.m_FCText = &caption(p, "Countdown", "", {0, -30}, {200, 80}, 70, kit::kYellow);
}

}  // namespace

void build_pair_scene() {
  BoardScene scene({.board = kBoardRange, .top_band = kTopBand, .bottom_band = kBottomBand});
  C_GameControl1& control = scene.controller<C_GameControl1>();
  SceneObject& game = control.object();
  C_ButtonControll& buttons = game.add<C_ButtonControll>();
  C_UI& hud = game.add<C_UI>();
  game.add<C_Effects>();

  C_InitGame& board = game.add<C_InitGame>();
  SceneObject& parent = create_object("Board");
  parent.transform.local_position = pair::kBoardCentre;
  board.ms_parent = &parent;
  board.ms_Prefab = make_item;
  for (int i = 0; i < pair::kPictureCount; ++i)
    board.ml_ItemsPicture.push_back(
        assets::sprite("sprites/pair/pic_" + std::to_string(i) + ".png", 128 / kPictureSize));

  SceneObject& ui = scene.ui();
  Text& points = caption(ui, "Points", "You Points : 0", {0, 0}, {560, 70}, 46, kit::kCyan);
  points.object().get<RectTransform>()->place({0.5f, 1}, {40, -75}, {560, 70});
  hud.Points = &points;

  build_round_panel(ui, control, hud);
  build_size_and_speed_panel(ui, control, buttons, hud);

  // The endings rest folded to a horizontal scale of 0 over the board.
  Text& win = caption(ui, "Win", "Well done!", {0, 40}, {700, 120}, 96, kit::kGreen);
  win.object().get<RectTransform>()->scale = {0, 1};
  hud.m_Win = &win;
  Text& lose = caption(ui, "Lose", "Time is up!", {0, 40}, {700, 120}, 96, kit::kRed);
  lose.object().get<RectTransform>()->scale = {0, 1};
  hud.m_Lose = &lose;

  control.scoreManager = &scene.score_popup({.y_move = 80, .scorecount = 1, .position = {0, -120}, .font_size = 60});
  C_ButtonControll* b = &buttons;
  scene.back_button([b] { b->f_BackToMenu(); });
}
