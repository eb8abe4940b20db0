// The numbers game's step label, laid out with the shipped font as the window draws it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/scene_list.h"
#include "engine/backend/sdl/text_fonts.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/engine.h"
#include "numbers/numbers_game.h"
#include "tests/support/drawn.h"

using namespace engine;

namespace {

// The headless backend with text measured and wrapped by the real font.
class FontBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;

  // Fills in the size and name of the texture but no pixels, which is enough to check the layout.
  // A null result means that no font was found or that the font could not render the text.
  TexturePtr render_text(const std::string& text, const TextStyle& style) override {
    FontFace* f = fonts_.for_text(text, style.pixel_size, style.bold);
    if (!f) return nullptr;
    std::string error;
    SDL_Surface* s = f->render(text, std::max(0, style.wrap_width), error);
    if (!s) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = s->w;
    t->height = s->h;
    t->name = text;
    SDL_FreeSurface(s);
    return t;
  }

  // The height of one line of the text.
  int line_height(const std::string& text, int px, bool bold) {
    FontFace* f = fonts_.for_text(text, px, bold);
    // No texture height equals -1, so a missing font fails the test.
    return f ? f->line_height() : -1;
  }

 private:
  TextFonts fonts_;
};

// The pointer leads into the list, so use it before the next frame is drawn.
const DrawItem* drawn(const DrawList& list, DrawKind kind, const std::string& label) {
  for (const DrawItem& d : list.items)
    if (d.kind == kind && d.label == label) return &d;
  return nullptr;
}

}  // namespace

TEST(C_Game3, TheStepLabelStaysOnOneLineBesideTheBackButton) {
  log::set_echo(false);
  struct Shape {
    int w, h;
  };
  for (Shape shape : {Shape{720, 1280}, Shape{600, 1400}, Shape{1080, 1920}, Shape{1280, 720}, Shape{500, 800}}) {
    SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
    // Declared before the game that uses it, so it is destroyed after the game.
    FontBackend backend(shape.w, shape.h);
    GameConfig cfg;
    cfg.fixed_step = 1.0f / 60.0f;
    Game game(backend, make_scene_list(), cfg);
    game.boot(0);
    ASSERT_TRUE(game.load_scene("Number"));
    game.frame();
    C_Game3* numbers = C_Game3::Instanse;
    ASSERT_NE(numbers, nullptr);
    // Puts the two texts in the state that follows the first press.
    numbers->m_TextStart->object().set_active(false);
    numbers->m_Count->object().set_active(true);
    // At 10 and 100 the label gains a digit, and 999 gives it the full three.
    for (int step : {0, 9, 10, 14, 99, 100, 999}) {
      SCOPED_TRACE("step " + std::to_string(step));
      numbers->m_Step = step;
      numbers->f_StartGame();
      game.frame();
      const std::string text = "Curent Step :" + std::to_string(step);
      const DrawItem* label = drawn(backend.last_frame(), DrawKind::Text, text);
      const DrawItem* back = drawn(backend.last_frame(), DrawKind::Image, "back");
      ASSERT_NE(label, nullptr);
      ASSERT_NE(back, nullptr);
      // This must come to the same pixel size as the drawing uses, or the two heights would differ
      // even for a single line.
      const int px = static_cast<int>(std::lround(numbers->m_Count->font_size * Canvas::scale()));
      EXPECT_EQ(label->texture->height, backend.line_height(text, px, true)) << "the label wraps";
      Rect l = drawn_bounds(*label), b = drawn_bounds(*back);
      // The label's left edge must not lie left of the button's right edge.
      EXPECT_GE(l.x, b.x + b.w) << "the label runs into the back button";
    }
  }
}
