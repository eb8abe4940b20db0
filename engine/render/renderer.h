#pragma once
// World renderers: sprites, flat quads and text labels, sorted by layer and order.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;

// What a renderer needs to turn world points into window pixels.
struct DrawContext {
  const Camera* camera = nullptr;
  float screen_w = 0, screen_h = 0;
  float pixels_per_unit = 1;
  // Horizontal pixels per unit when the camera stretches its view; 0 means the same as vertical.
  float pixels_per_unit_x = 0;
  Vec3 camera_pos;
  Vec2 to_window(Vec3 world) const {
    float ppu_x = pixels_per_unit_x > 0 ? pixels_per_unit_x : pixels_per_unit;
    return {(world.x - camera_pos.x) * ppu_x + screen_w * 0.5f,
            screen_h * 0.5f - (world.y - camera_pos.y) * pixels_per_unit};
  }
};

class Renderer : public Component {
 public:
  int sorting_layer = 0;
  int order_in_layer = 0;
  // Appends what it draws; `world` is its transform's world matrix, worked out once a frame.
  virtual void emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) = 0;
  // World-space bounds of what is drawn (lower-left corner and size).
  virtual Rect bounds() const = 0;
};

// Builds the four window-space corners of a local rectangle under the world matrix `world`.
void emit_local_rect(const DrawContext& ctx, const Affine& world, Rect local, const Texture* texture, Rect uv,
                     Color color, DrawKind kind, const std::string& label, std::vector<DrawItem>& out);

class SpriteRenderer : public Renderer {
 public:
  SpritePtr sprite;
  Color color = colors::white;
  bool flip_x = false, flip_y = false;

  void emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) override;
  Rect bounds() const override;
  // The sprite's rectangle in local units, pivot at the origin.
  Rect local_rect() const;
};

// A flat quad with a material colour (and an optional texture), `size` in local units.
class QuadRenderer : public Renderer {
 public:
  // Part of a mostly clear picture over its own rectangle of the quad (local units from the
  // quad's lower-left corner). A piece without its picture shows nothing.
  struct Piece {
    Rect local;
    TexturePtr texture;
  };

  Vec2 size{1, 1};
  Color material_color = colors::white;
  TexturePtr texture;
  // When given, these are drawn in place of `texture` over the whole quad: a frame round the
  // view keeps only its edges, not the clear pixels of its middle.
  std::vector<Piece> pieces;

  void emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) override;
  Rect bounds() const override;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// Text placed in the world; re-rendered to a texture only when it changes.
class TextLabel : public Renderer {
 public:
  std::string text;
  float character_size = 0.5f;  // world height of one line
  Color color = colors::white;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  bool bold = false;

  void emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) override;
  Rect bounds() const override;

 private:
  Rect bounds_under(const Affine& world) const;
  TexturePtr texture_;
  std::string rendered_;
  int rendered_px_ = 0;
  bool rendered_bold_ = false;
};

// Where a box of size `size` sits relative to its anchor point.
Vec2 anchor_offset(TextAnchor anchor, Vec2 size);

// Renders `text` through the backend when it changed since last time.
void refresh_text_texture(TexturePtr& texture, std::string& rendered, int& rendered_px, bool& rendered_bold,
                          const std::string& text, int px, bool bold, int wrap = 0);

}  // namespace engine
