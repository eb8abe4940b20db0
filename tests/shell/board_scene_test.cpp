#include "shell/board_scene.h"

#include <gtest/gtest.h>

#include "tests/support/harness.h"

using namespace engine;

// The backdrop is sized from the camera as the scene is built; a camera fitted only later
// showed bare bands above and below it on tall windows. Wider windows show the game in a
// portrait area, so the portrait shape and taller ones are the shapes to cover.
TEST(BoardScene, TheBackdropCoversTheViewOfEveryBoardGameOnPortraitAndTallerWindows) {
  struct Shape {
    const char* name;
    int width, height;
  };
  for (const char* scene : {"memories", "circle", "Number", "Para"}) {
    for (Shape shape : {Shape{"portrait", 450, 720}, Shape{"tall", 400, 900}, Shape{"phone", 720, 1600}}) {
      SCOPED_TRACE(std::string(scene) + " " + shape.name);
      Harness h({.width = shape.width, .height = shape.height});
      h.start_at(scene);
      Camera* cam = Camera::main();
      SceneObject* backdrop = h.find("Backdrop");
      ASSERT_NE(cam, nullptr);
      ASSERT_NE(backdrop, nullptr);
      Rect view = cam->view_rect();
      Rect cover = backdrop->get<SpriteRenderer>()->bounds();
      EXPECT_LE(cover.x, view.x);
      EXPECT_LE(cover.y, view.y);
      EXPECT_GE(cover.x + cover.w, view.x + view.w);
      EXPECT_GE(cover.y + cover.h, view.y + view.h)
          << "view " << view.y << "+" << view.h << ", backdrop " << cover.y << "+" << cover.h;
    }
  }
}
