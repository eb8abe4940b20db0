/*
 * A per-frame input filter, registered in awake(), follows one press from touch-down to lift,
 * clicks the button that was under both, and resets the frame's input while the panel group blocks
 * the pointer.
 */
#include "ads/modal_input.h"

using namespace engine;

ModalInput::ModalInput() : alive_(std::make_shared<ModalInput*>(this)) {}

ModalInput::~ModalInput() { alive_.reset(); }

void ModalInput::awake() {
  // The hook outlives the window; the weak pointer tells it the window has gone.
  Game::get().on_frame_input_filter([weak = std::weak_ptr<ModalInput*>(alive_)] {
    if (auto self = weak.lock()) (*self)->take_input();
  });
}

void ModalInput::take_input() {
  // Forgetting the press here stops a touch begun before the window was hidden from clicking after
  // it returns.
  if (destroyed() || !object().active_in_hierarchy() || !group || !group->blocks_pointer) {
    pressed_ = nullptr;
    return;
  }
  Input& in = input();
  Vec2 at = Canvas::screen_to_canvas(in.pointer_position());
  auto under = [&]() -> Button* {
    Button* found = nullptr;
    // The last one drawn is on top.
    for (Button* b : object().get_all_in_children<Button>(false)) {
      auto* r = b->object().get<RectTransform>();
      if (b->interactable && r && r->contains(at)) found = b;
    }
    return found;
  };
  if (in.pointer_down()) pressed_ = under();
  if (in.pointer_up()) {
    Button* b = pressed_;
    pressed_ = nullptr;
    if (b && under() == b) {
      // The input is reset first and nothing of the window is read after click(), since the
      // handler may destroy it.
      in.begin_frame();
      b->click();
      return;
    }
  }
  in.begin_frame();
}
