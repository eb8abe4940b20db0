/*
 * Builds the consent window as a tree of objects: a canvas root with the fade group and the
 * UIGDPRView, a backdrop, and a card holding the question and two answer panels. Buttons only call
 * methods of the view, which decides what is shown next. The builder leaves the window transparent
 * and without outside handlers, so whoever opens it must set those and call StartFade(1), as
 * GDPRManager does.
 */
#include "ads/gdpr_window.h"

#include "ads/gdpr_view.h"
#include "ads/modal_input.h"
#include "engine/platform/ui_templates.h"
#include "shell/scene_kit.h"

using namespace engine;

namespace iBrelServices {

namespace {

Text& body_text(SceneObject& parent, std::string name, std::string value, Vec2 pos, Vec2 size, float font = 40) {
  Text& t = kit::text(parent, std::move(name), std::move(value), {0.5f, 0.5f}, pos, size, font);
  t.color = kit::kWhite;
  return t;
}

// A text link: cyan words, no plate.
Button& link(SceneObject& parent, std::string name, std::string label, Vec2 pos, std::function<void()> on_click) {
  // The button's target is an image with zero alpha: it gives the link an area of 560 by 64
  // without drawing a plate behind the words.
  SceneObject& o = kit::ui_object(parent, name, {0.5f, 0.5f}, pos, {560, 64});
  Image& hit = o.add<Image>();
  hit.color = {0, 0, 0, 0};
  Button& b = o.add<Button>();
  b.target = &hit;
  b.add_listener(std::move(on_click));
  Text& t = kit::text(o, name + " Label", std::move(label), {0.5f, 0.5f}, {0, 0}, {560, 64}, 36);
  t.color = kit::kCyan;
  return b;
}

// Has the size of the card, so it takes the place of the question panel. It starts inactive and is
// switched on by the view after the matching press. The Close handler keeps a reference to the
// view, which sits on the same window's root.
SceneObject& answer_panel(SceneObject& card, UIGDPRView& view, std::string name, std::string title, std::string line) {
  SceneObject& p = kit::ui_object(card, name, {0.5f, 0.5f}, {0, 0}, {720, 920});
  kit::text(p, name + " Title", std::move(title), {0.5f, 0.5f}, {0, 230}, {640, 100}, 60).bold = true;
  body_text(p, name + " Text", std::move(line), {0, 40}, {620, 260}, 42);
  kit::button(p, name + " Close", "Close", {0.5f, 0.5f}, {0, -260}, {380, 110}, [&view] { view.CloseGDPRView(); });
  p.set_active(false);
  return p;
}

}  // namespace

SceneObject& BuildGDPRWindow(SceneObject* parent) {
  // The root carries the view, because the opener looks for UIGDPRView on the returned object
  // itself.
  SceneObject& root = create_object("GDPR_English", parent);
  // Above the games and their pop-ups, below a full-screen advert.
  root.add<Canvas>().sort_order = 800;
  root.add<RectTransform>().stretch();
  PanelGroup& group = root.add<PanelGroup>();
  // Starts invisible; the view's fade raises this value to 1.
  group.alpha = 0;
  // Modal from the first frame of its fade-in: nothing under it is touched by accident.
  group.blocks_pointer = true;
  root.add<ModalInput>().group = &group;
  UIGDPRView& view = root.add<UIGDPRView>();
  view.canvasGroup = &group;

  SceneObject& dim = kit::ui_object(root, "GDPR Backdrop", {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The size of zero given above does not matter, since the backdrop is stretched over the root.
  dim.get<RectTransform>()->stretch();
  dim.add<Image>().color = {0.02f, 0.04f, 0.1f, 0.88f};

  Image& card =
      kit::image(root, "GDPR Card", "sprites/rounded_rect.png", {0.5f, 0.5f}, {0, 0}, {720, 920}, kit::kNavyLight);
  SceneObject& c = card.object();
  kit::image(c, "GDPR Accent", "sprites/rounded_rect.png", {0.5f, 1}, {0, -14}, {240, 12}, kit::kCyan);

  // Question, buttons and links share this one parent, so a single set_active(false) hides them
  // together.
  SceneObject& main = kit::ui_object(c, "GDPR Main Panel", {0.5f, 0.5f}, {0, 0}, {720, 920});
  kit::text(main, "GDPR Title", "Your privacy", {0.5f, 0.5f}, {0, 350}, {640, 90}, 58).bold = true;
  body_text(main, "GDPR Question",
            "May we use data about your device to show you adverts that suit you? "
            "Either way the game stays free and plays the same.",
            {0, 170}, {640, 250});
  kit::button(main, "GDPR Yes", "Yes, suit them to me", {0.5f, 0.5f}, {0, -30}, {620, 110},
              [&view] { view.OnOkPress(); });
  kit::button(
      main, "GDPR No", "No, thank you", {0.5f, 0.5f}, {0, -165}, {620, 110}, [&view] { view.OnNoPress(); },
      kit::kWhite);
  link(main, "GDPR Policy", "How adverts use your data", {0, -290}, [&view] { view.LeanAdMobPolicy(); });
  link(main, "GDPR All Policy", "Our advertising partners", {0, -365}, [&view] { view.LeanAllPolicy(); });

  // The view switches panels through these pointers and skips a null one, so a panel left unset
  // here would not change on a press.
  view.mainPanel = &main;
  view.okPanel = &answer_panel(c, view, "GDPR Yes Panel", "Thank you", "You will see adverts chosen for you.");
  view.noPanel =
      &answer_panel(c, view, "GDPR No Panel", "Thank you", "You will see adverts that are not based on your data.");

  // Sits on the card and not on a panel, so it stays when the panels are switched. Pressed before
  // an answer, it closes the window without running either answer handler.
  Button& close = kit::button(
      c, "GDPR Close", "X", {1, 1}, {-50, -50}, {76, 76}, [&view] { view.CloseGDPRView(); }, kit::kWhite);
  (void)close;
  return root;
}

// The name must equal GDPRManager::GetGDPRWindowObject(), by which the opener looks the template
// up.
void RegisterGDPRWindowTemplate() {
  ui_templates::add("GDPR_English", [](SceneObject* parent) -> SceneObject& { return BuildGDPRWindow(parent); });
}

}  // namespace iBrelServices
