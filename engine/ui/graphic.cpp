/*
 * Turns images and text into textured quads appended to the draw list. Each emit works in the
 * element's own UI coordinates, choosing the rectangle and the part of the texture shown, then
 * hands both to emit_rect, which applies the place matrix, the window scale and the fade. An
 * element with no place, or one fully faded, adds nothing.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

RectTransform* Graphic::rect() const { return object().get<RectTransform>(); }

void Graphic::emit_rect(const UiContext& ctx, Rect local, const Texture* tex, Rect uv, Color c, DrawKind kind,
                        const std::string& label, std::vector<DrawItem>& out) const {
  if (!ctx.place) return;
  const Affine& m = ctx.place->matrix;
  // Corners run clockwise from the top left with y up; us and vs follow the same order, with uv.y
  // at the top edge.
  Vec3 corners[4] = {{local.x, local.y + local.h, 0},
                     {local.x + local.w, local.y + local.h, 0},
                     {local.x + local.w, local.y, 0},
                     {local.x, local.y, 0}};
  float us[4] = {uv.x, uv.x + uv.w, uv.x + uv.w, uv.x};
  float vs[4] = {uv.y, uv.y, uv.y + uv.h, uv.y + uv.h};
  DrawItem& item = out.emplace_back();
  item.texture = tex;
  Color cc = c;
  cc.a *= ctx.alpha;
  item.color = cc.clamped();
  item.kind = kind;
  item.label = label;
  for (int i = 0; i < 4; ++i) {
    Vec3 p = m.apply(corners[i]);
    // The canvas has y up, the window y down: with scale 2 and screen_h 1000, canvas y 100 lands
    // at 1000 - 200 = 800.
    item.quad[i] = {p.x * ctx.scale, ctx.screen_h - p.y * ctx.scale, us[i], vs[i]};
  }
}

void Image::emit(const UiContext& ctx, std::vector<DrawItem>& out) {
  if (!ctx.place || color.a * ctx.alpha <= 0) return;
  Rect r = ctx.place->local;
  const Texture* tex = sprite && !sprite->empty() ? sprite->texture.get() : nullptr;
  Rect uv{0, 0, 1, 1};
  if (tex) {
    // Sprite rectangles count from the texture's bottom, uv from its top: y 10 and height 30 in a
    // texture 100 high give uv.y = 1 - 0.4 = 0.6.
    uv = {sprite->rect.x / tex->width, 1.0f - (sprite->rect.y + sprite->rect.h) / tex->height,
          sprite->rect.w / tex->width, sprite->rect.h / tex->height};
    if (preserve_aspect && sprite->rect.h > 0 && r.h > 0) {
      // Shrinks the side that is too long and centres the result: a square sprite in 200 x 100
      // gets w = 100 and moves right by 50.
      float want = sprite->rect.w / sprite->rect.h, have = r.w / r.h;
      if (have > want) {
        float w = r.h * want;
        r.x += (r.w - w) / 2;
        r.w = w;
      } else {
        float h = r.w / want;
        r.y += (r.h - h) / 2;
        r.h = h;
      }
    }
  }
  float f = clamp01(fill_amount);
  if (fill_method == FillMethod::Horizontal) {
    if (f <= 0) return;
    // Rectangle and uv lose the same fraction, so the picture is cropped, not squeezed.
    float w = r.w * f, uw = uv.w * f;
    if (fill_from_end) {
      r.x += r.w - w;
      uv.x += uv.w - uw;
    }
    r.w = w;
    uv.w = uw;
  } else if (fill_method == FillMethod::Vertical) {
    if (f <= 0) return;
    float h = r.h * f, uh = uv.h * f;
    // uv runs from the top; filling from the bottom keeps the lower part.
    if (fill_from_end) {
      r.y += r.h - h;
    } else {
      uv.y += uv.h - uh;
    }
    r.h = h;
    uv.h = uh;
  }
  emit_rect(ctx, r, tex, uv, color, DrawKind::Image, sprite ? sprite->name : object().name, out);
}

void Text::emit(const UiContext& ctx, std::vector<DrawItem>& out) {
  if (!ctx.place || text.empty() || color.a * ctx.alpha <= 0) return;
  Rect r = ctx.place->local;
  int px = std::clamp(static_cast<int>(std::lround(font_size * ctx.scale)), 6, 256);
  int wrap_px = wrap ? static_cast<int>(r.w * ctx.scale) : 0;
  refresh_text_texture(texture_, rendered_, rendered_px_, rendered_bold_, text, px, bold, wrap_px);
  if (!texture_) return;
  // The texture is measured in window pixels; dividing by the scale gives UI units, which
  // emit_rect multiplies back.
  Vec2 size{texture_->width / ctx.scale, texture_->height / ctx.scale};
  int i = static_cast<int>(alignment);
  // Anchor values must count row by row from the top left: 5 gives column 2, row 1, the middle
  // right.
  int col = i % 3, row = i / 3;
  float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - size.x) / 2 : r.x + r.w - size.x;
  float y = row == 0 ? r.y + r.h - size.y : row == 1 ? r.y + (r.h - size.y) / 2 : r.y;
  emit_rect(ctx, {x, y, size.x, size.y}, texture_.get(), {0, 0, 1, 1}, color, DrawKind::Text, text, out);
}

}  // namespace engine
