/*
 * Turns sprites, quads and text labels into draw items. Their emit() methods skip what is empty or
 * fully transparent, build rectangles in local units and pass them to emit_local_rect, which
 * applies the world matrix and the camera mapping. The bounds() methods send a local rectangle
 * through world_bounds instead. Text is first rendered by the backend, and the label keeps that
 * texture together with the string, size and weight it was made from.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/backend.h"
#include "engine/core/game.h"

namespace engine {

void emit_local_rect(const DrawContext& ctx, const Affine& m, Rect local, const Texture* texture, Rect uv, Color color,
                     DrawKind kind, const std::string& label, std::vector<DrawItem>& out) {
  // Corners run clockwise from the upper left, and `us` and `vs` must keep the same order. v grows
  // downward, so the upper corners take uv.y.
  Vec3 corners[4] = {{local.x, local.y + local.h, 0},
                     {local.x + local.w, local.y + local.h, 0},
                     {local.x + local.w, local.y, 0},
                     {local.x, local.y, 0}};
  float us[4] = {uv.x, uv.x + uv.w, uv.x + uv.w, uv.x};
  float vs[4] = {uv.y, uv.y, uv.y + uv.h, uv.y + uv.h};
  DrawItem& item = out.emplace_back();
  item.texture = texture;
  item.color = color.clamped();
  item.kind = kind;
  item.label = label;
  for (int i = 0; i < 4; ++i) {
    Vec2 p = ctx.to_window(m.apply(corners[i]));
    item.quad[i] = {p.x, p.y, us[i], vs[i]};
  }
}

namespace {
// Takes in all four corners, so a rotated rectangle gets an upright box around it: a unit square
// turned by 45 degrees gives about 1.41 by 1.41.
Rect world_bounds(const Affine& m, Rect local) {
  float minx = 1e30f, miny = 1e30f, maxx = -1e30f, maxy = -1e30f;
  for (Vec3 c : {Vec3{local.x, local.y}, Vec3{local.x + local.w, local.y}, Vec3{local.x, local.y + local.h},
                 Vec3{local.x + local.w, local.y + local.h}}) {
    Vec3 w = m.apply(c);
    minx = std::min(minx, w.x);
    miny = std::min(miny, w.y);
    maxx = std::max(maxx, w.x);
    maxy = std::max(maxy, w.y);
  }
  return {minx, miny, maxx - minx, maxy - miny};
}
}  // namespace

Rect SpriteRenderer::local_rect() const {
  if (!sprite) return {};
  Vec2 s = sprite->world_size();
  // Puts the pivot at the local origin: a 2 by 1 sprite with pivot (0.5, 0) starts at (-1, 0).
  return {-sprite->pivot.x * s.x, -sprite->pivot.y * s.y, s.x, s.y};
}

void SpriteRenderer::emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) {
  if (!sprite || sprite->empty() || color.a <= 0) return;
  // empty() has already ruled out a null texture. For example, a rectangle with y 0 and h 32 in a
  // texture 128 high gets v from 0.75 to 1.
  const Texture& tex = *sprite->texture;
  // Texture coordinates run from the top; sprite rectangles from the bottom.
  Rect uv{sprite->rect.x / tex.width, 1.0f - (sprite->rect.y + sprite->rect.h) / tex.height, sprite->rect.w / tex.width,
          sprite->rect.h / tex.height};
  // A flip starts at the far edge and runs back with a negative extent, so the picture mirrors
  // while the quad and its pivot stay put.
  if (flip_x) {
    uv.x += uv.w;
    uv.w = -uv.w;
  }
  if (flip_y) {
    uv.y += uv.h;
    uv.h = -uv.h;
  }
  emit_local_rect(ctx, world, local_rect(), &tex, uv, color, DrawKind::Sprite, sprite->name, out);
}

Rect SpriteRenderer::bounds() const { return world_bounds(transform().world_matrix(), local_rect()); }

void QuadRenderer::emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) {
  if (material_color.a <= 0) return;
  if (pieces.empty()) {
    emit_local_rect(ctx, world, {-size.x / 2, -size.y / 2, size.x, size.y}, texture.get(), {0, 0, 1, 1},
                    material_color, DrawKind::Quad, object().name, out);
    return;
  }
  // The quad is centred on its origin, hence the half size: a piece at x 0 of a quad 4 wide starts
  // at -2.
  for (const Piece& p : pieces)
    if (p.texture)
      emit_local_rect(ctx, world, {p.local.x - size.x / 2, p.local.y - size.y / 2, p.local.w, p.local.h},
                      p.texture.get(), {0, 0, 1, 1}, material_color, DrawKind::Quad, object().name, out);
}

Rect QuadRenderer::bounds() const {
  return world_bounds(transform().world_matrix(), {-size.x / 2, -size.y / 2, size.x, size.y});
}

Vec2 anchor_offset(TextAnchor anchor, Vec2 size) {
  // Relies on the enum listing rows of three from the upper left: MiddleRight is 5, so column 2
  // and row 1, which gives (-w, -h/2).
  int i = static_cast<int>(anchor);
  int col = i % 3, row = i / 3;  // row 0 upper, 2 lower
  float x = col == 0 ? 0 : col == 1 ? -size.x / 2 : -size.x;
  float y = row == 0 ? -size.y : row == 1 ? -size.y / 2 : 0;
  return {x, y};
}

void refresh_text_texture(TexturePtr& texture, std::string& rendered, int& rendered_px, bool& rendered_bold,
                          const std::string& text, int px, bool bold, int wrap) {
  // A null texture never counts as up to date, so it is asked for again on the next call.
  if (texture && rendered == text && rendered_px == px && rendered_bold == bold) return;
  rendered = text;
  rendered_px = px;
  rendered_bold = bold;
  texture = text.empty() ? nullptr : Game::get().backend().render_text(text, TextStyle{px, bold, wrap});
}

namespace {
// Whether a box lies more than a whole view away from the view. Text bounds are only an
// estimate, so the margin is wide: a label is never skipped while it may show.
bool far_outside_view(const DrawContext& ctx, Rect r) {
  const float ppu_x = ctx.pixels_per_unit_x > 0 ? ctx.pixels_per_unit_x : ctx.pixels_per_unit;
  // Without a usable scale nothing can be ruled out, so the label is kept.
  if (ppu_x <= 0 || ctx.pixels_per_unit <= 0) return false;
  // Half a view plus one whole view from the camera: 800 pixels at 100 per unit reach 12 units,
  // while the view itself ends at 4.
  const float reach_x = 1.5f * ctx.screen_w / ppu_x, reach_y = 1.5f * ctx.screen_h / ctx.pixels_per_unit;
  return r.x > ctx.camera_pos.x + reach_x || r.x + r.w < ctx.camera_pos.x - reach_x ||
         r.y > ctx.camera_pos.y + reach_y || r.y + r.h < ctx.camera_pos.y - reach_y;
}
}  // namespace

void TextLabel::emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) {
  if (text.empty() || color.a <= 0) return;
  // A window parked aside until it is used renders its text only once it comes near.
  if (far_outside_view(ctx, bounds_under(world))) return;
  // The absolute value keeps a mirrored label's size positive. Sizes come out even: 0.5 units at
  // 75 pixels per unit is 37.5, which becomes 38.
  float world_scale = std::fabs(transform().lossy_scale().y);
  // Render at the size the text has on screen, in steps so a scaling label is not redrawn every frame.
  int px =
      std::clamp(static_cast<int>(std::lround(character_size * world_scale * ctx.pixels_per_unit / 2.0f) * 2), 6, 256);
  refresh_text_texture(texture_, rendered_, rendered_px_, rendered_bold_, text, px, bold);
  if (!texture_ || texture_->height <= 0) return;
  // Dividing by the rounded, clamped size cancels it out, so the steps change the sharpness and
  // not the world height: at 38, a texture 76 high is two character sizes.
  float line_px = static_cast<float>(px);
  // Local size: one line of text is `character_size` high.
  Vec2 size{texture_->width / line_px * character_size, texture_->height / line_px * character_size};
  Vec2 off = anchor_offset(anchor, size);
  emit_local_rect(ctx, world, {off.x, off.y, size.x, size.y}, texture_.get(), {0, 0, 1, 1}, color, DrawKind::Text, text,
                  out);
}

Rect TextLabel::bounds() const { return bounds_under(transform().world_matrix()); }

Rect TextLabel::bounds_under(const Affine& world) const {
  // A guess that needs no rendered texture, counting 0.6 of the character size per byte, line
  // breaks included: "ab\ncd" at size 1 gives 3 by 2.
  float lines = 1 + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
  Vec2 size{character_size * 0.6f * static_cast<float>(text.size()), character_size * lines};
  Vec2 off = anchor_offset(anchor, size);
  return world_bounds(world, {off.x, off.y, size.x, size.y});
}

}  // namespace engine
