#pragma once
// UI elements that draw: images and text.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

class RectTransform;
struct UiPlace;

struct UiContext {
  float scale = 1;     // window pixels per UI unit
  float screen_h = 0;  // for flipping to window coordinates
  float alpha = 1;     // product of the panel groups above
  // Where the graphic being drawn sits; nothing is drawn without one.
  const UiPlace* place = nullptr;
};

class Graphic : public Component {
 public:
  Color color = colors::white;
  // Takes part in pointer hits.
  bool raycast_target = true;

  RectTransform* rect() const;
  virtual void emit(const UiContext& ctx, std::vector<DrawItem>& out) = 0;

 protected:
  void emit_rect(const UiContext& ctx, Rect local, const Texture* tex, Rect uv, Color c, DrawKind kind,
                 const std::string& label, std::vector<DrawItem>& out) const;
};

enum class FillMethod { None, Horizontal, Vertical };

class Image : public Graphic {
 public:
  SpritePtr sprite;
  FillMethod fill_method = FillMethod::None;
  float fill_amount = 1;  // 0..1 of the image shown from the fill origin
  bool fill_from_end = false;
  bool preserve_aspect = false;

  void emit(const UiContext& ctx, std::vector<DrawItem>& out) override;
};

class Text : public Graphic {
 public:
  std::string text;
  float font_size = 40;  // UI units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool bold = false;
  bool wrap = true;

  void emit(const UiContext& ctx, std::vector<DrawItem>& out) override;

 private:
  TexturePtr texture_;
  std::string rendered_;
  int rendered_px_ = 0;
  bool rendered_bold_ = false;
};

}  // namespace engine
