#include "rating/rating_scene.h"

#include "rating/menu_init.h"
#include "rating/popup_manager.h"
#include "rating/prompt_cover.h"
#include "rating/rate_us.h"
#include "rating/rating_texts.h"
#include "shell/layers.h"
#include "shell/scene_kit.h"

using namespace engine;
using BrelLibrary::CB_RateUs;
using BrelLibrary::CB_RateUsLang;

namespace {

// The window shows a little above the middle of the view, over the wheel: its root is placed so
// that y 12.9 within it is there. It rests above that, far enough for its shade to clear the
// view as it slides in from outside.
constexpr float kShownWorldY = 0.3f;
constexpr float kRestAbove = 14;
constexpr float kSize = 7.4f;  // the square panel, world units
constexpr int kOrder = 20;
constexpr Vec2 kButton{2.9f, 2.9f * 140 / 400};  // the button picture's shape
constexpr float kWindowZ = -3, kBlockerZ = -1.5f;

SpriteRenderer& top_sprite(std::string name, const char* path, Vec3 pos, float ppu, SceneObject* parent, Color color,
                           int order) {
  SpriteRenderer& s = kit::sprite(std::move(name), path, pos, ppu, parent, order);
  s.sorting_layer = sorting_layer_id("Text");
  s.color = color;
  return s;
}

TextLabel& top_label(std::string name, std::string text, Vec3 pos, float size, SceneObject* parent, Color color,
                     int order) {
  TextLabel& t = kit::label(std::move(name), std::move(text), pos, size, parent, color);
  t.sorting_layer = sorting_layer_id("Text");
  t.order_in_layer = order;
  return t;
}

// A button of the window: its plate is its own sprite, so that the window can light it up.
SceneObject& window_button(std::string name, const char* tag, std::string mark, float x, SceneObject& window,
                           Color plate, Color mark_color) {
  SceneObject& b = create_object(std::move(name), &window);
  b.tag = tag;
  b.transform.local_position = {x, -2.35f, -0.1f};
  SpriteRenderer& p = b.add<SpriteRenderer>();
  p.sprite = assets::sprite("sprites/ui/button.png", 400 / kButton.x);
  p.sorting_layer = sorting_layer_id("Text");
  p.order_in_layer = kOrder + 2;
  p.color = plate;
  top_label(b.name + " Mark", std::move(mark), {0, 0, -0.05f}, 0.62f, &b, mark_color, kOrder + 3).bold = true;
  b.add<BoxCollider>().set_size({kButton.x, kButton.y, 0.2f});
  return b;
}

// Keeps the resting window far to the side, where no scene's view or touch can reach it (a game
// fitting a tall window sees high above the menu's view); it comes over the view while in use.
class RateUsStage : public Component {
 public:
  static constexpr Vec3 kInUse{0, kShownWorldY - CB_RateUs::kShownY, kWindowZ};
  static constexpr Vec3 kAside{1000, kInUse.y, kWindowZ};
  void update() override {
    CB_RateUs* w = CB_RateUs::Instance;
    transform().local_position = w && w->in_view() ? kInUse : kAside;
  }
};

}  // namespace

void build_rate_us_window() {
  SceneObject& root = create_object("Rate Us");
  root.transform.local_position = RateUsStage::kAside;
  root.add<RateUsStage>();

  SceneObject& window = create_object("Rate Us Window", &root);
  window.transform.local_position = {0, CB_RateUs::kShownY + kRestAbove, 0};
  // The window's own sprite is its face; a cyan rim around it and a line under the header.
  SpriteRenderer& face = window.add<SpriteRenderer>();
  face.sprite = assets::sprite("sprites/rounded_rect.png", 256 / kSize);
  face.sorting_layer = sorting_layer_id("Text");
  face.order_in_layer = kOrder;
  face.color = kit::kNavyLight;
  top_sprite("Rate Us Rim", "sprites/rounded_rect.png", {0, 0, 0.1f}, 256 / (kSize + 0.16f), &window, kit::kCyan,
             kOrder - 1);
  SpriteRenderer& rule =
      top_sprite("Rate Us Rule", "sprites/rounded_rect.png", {0, 2.4f, -0.05f}, 256, &window, kit::kCyan, kOrder + 1);
  rule.object().transform.local_scale = {kSize - 0.5f, 0.05f, 1};
  // Dims the world behind, and takes the touches that miss the window's buttons.
  SpriteRenderer& shade = top_sprite("Rate Us Shade", "sprites/rounded_rect.png", {0, 0, 0.5f}, 256 / 9.0f, &window,
                                     {0.01f, 0.02f, 0.08f, 0.62f}, kOrder - 2);
  shade.object().transform.local_scale = {1, 15 / 9.0f, 1};
  shade.object().add<BoxCollider>().set_size({9, 9, 0.2f});

  CB_RateUs& rate = window.add<CB_RateUs>();
  rate.mt_Label0 = &top_label("Rate Us Line 0", "", {0, 3.05f, -0.1f}, 0.46f, &window, kit::kWhite, 0);
  rate.mt_Label0->bold = true;
  rate.mt_Label1 = &top_label("Rate Us Line 1", "", {0, 1.85f, -0.1f}, 0.38f, &window, kit::kCyan, 0);

  for (int n = 1; n <= 5; ++n) {
    SceneObject& star = create_object(std::to_string(n), &window);
    star.tag = "Rate_Star";
    star.transform.local_position = {-2.6f + 1.3f * static_cast<float>(n - 1), 0.25f, -0.1f};
    SpriteRenderer& s = star.add<SpriteRenderer>();
    s.sprite = assets::sprite("sprites/memory/pic_0.png", 256 / 1.2f);
    s.sorting_layer = sorting_layer_id("Text");
    s.order_in_layer = kOrder + 2;
    s.color = {1, 1, 1, 0.5f};
    star.add<BoxCollider>().set_size({1.25f, 1.25f, 0.2f});
    rate.ml_ListStars.push_back(&star);
  }

  // Greyed and untouchable until a star is chosen.
  SceneObject& ok = window_button("Rate Us Rate", "Rate_Ok", "\u2714", 1.6f, window, {1, 1, 1, 0.35f}, kit::kNavy);
  ok.get<BoxCollider>()->set_enabled(false);
  SceneObject& exit =
      window_button("Rate Us Exit", "Rate_Exit", "\u2715", -1.6f, window, {0.45f, 0.5f, 0.85f, 1}, kit::kWhite);
  rate.buttonRate = &ok;
  rate.ml_buttonList = {ok.get<BoxCollider>(), exit.get<BoxCollider>()};

  rate.AppPackageName = Game::get().device().package_id();
  rate.ShowCount = 5;
  for (const RateUsLines& l : rate_us_lines())
    rate.ml_Ratelang.push_back(
        CB_RateUsLang{.me_Local = l.local, .RateVoise = nullptr, .RateUsText0 = l.line0, .RateUsText1 = l.line1});
  rate.f_Init();
}

void build_rate_popup(PanelGroup& menu_ui) {
  SceneObject& canvas = kit::canvas("Popup Canvas", 10);

  // Hidden above the top edge until due; it hangs from the top of the canvas.
  constexpr Vec2 kPopupSize{720, 400};
  SceneObject& box = kit::ui_object(canvas, "Rate Popup", {0.5f, 1}, {0, -260}, kPopupSize);
  kit::image(box, "Rate Popup Rim", "sprites/rounded_rect.png", {0.5f, 0.5f}, {0, 0}, kPopupSize + Vec2{10, 10},
             kit::kCyan)
      .raycast_target = true;
  kit::image(box, "Rate Popup Face", "sprites/rounded_rect.png", {0.5f, 0.5f}, {0, 0}, kPopupSize, kit::kNavyLight);
  Text& question = kit::text(box, "Rate Question", "", {0.5f, 0.5f}, {0, 70}, {680, 190}, 46);
  question.bold = true;

  Popup& popup = box.add<Popup>();
  popup.RateText = &question;
  popup.AppleUrl = "apps.apple.com/app/mindquarry";
  popup.data.popupType = PopupType::Rate;
  popup.data.showType = ShowType::FromTop;
  popup.data.popupTransform = box.get<RectTransform>();
  popup.data.ShowDelayCount = 2;
  popup.data.DestinationPos = {0, -260, 0};
  popup.data.Ratetexts = rate_popup_questions();

  kit::button(box, "Rate Popup Rate", "\u2605\u2605\u2605\u2605\u2605", {0.5f, 0.5f}, {110, -110}, {360, 110},
              [&popup] { popup.Rate(); });
  kit::button(box, "Rate Popup Close", "\u2715", {0.5f, 0.5f}, {-230, -110}, {150, 110},
              [&popup] { popup.HidePopup(); }, {0.45f, 0.55f, 0.8f, 1});

  // Created before the starter, so that its first frame comes first.
  PopupManager& manager = create_object("PopupManager").add<PopupManager>();
  manager.Popups = {&popup};
  manager.MainCanvas = canvas.get<Canvas>();
  manager.RateKey = "RatePopupStarts";
  manager.isDontDestroy = false;
  manager.sizePopups = 1;

  create_object("MenuInit").add<MenuInit>();
  PromptCover& cover = create_object("Prompt Cover").add<PromptCover>();
  cover.covered = &menu_ui;
  // Nearer the camera than the menu's pieces, farther than the rate-us window.
  SceneObject& blocker = create_object("Prompt Blocker");
  blocker.transform.local_position = {0, 0, kBlockerZ};
  cover.world_blocker = &blocker.add<BoxCollider>();
  cover.world_blocker->set_size({20, 30, 0.2f});
  cover.world_blocker->set_enabled(false);
}
