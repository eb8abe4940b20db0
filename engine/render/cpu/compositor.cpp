#include "engine/render/cpu/compositor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/render/cpu/cpu_picture.h"
#include "engine/render/cpu/pixel_image.h"

namespace engine::cpu {
namespace {

// Resampled copies kept for redrawing; beyond this, items are resampled each time they are drawn.
constexpr std::size_t kCopyBudget = 16u << 20;
// An item is not copied when its copy would hold more than this many times its picture's pixels.
constexpr std::size_t kMagnifiedCopy = 4;
// Decoded pictures holding at least this much are let go once drawn only from kept copies for
// this many frames. At 30 they stayed beside their copies through the end of the menu's
// opening, when its pictures peak; at 10 roaming play peaked 1.8 MiB lower; at 3, 1.2 to
// 3.8 MiB lower again after seven minutes (the menu's frame no longer held beside the records
// panel opened during the opening), with no frame over 33 ms in either.
constexpr std::size_t kReleaseBytes = 256u << 10;
constexpr int kReleaseAfterFrames = 3;
// Frames the lowest changing item must stay the same before the layers below it are kept.
constexpr int kSteadyFrames = 8;
// A copy whose item left the screen is kept this many frames while its picture is still
// shown: a blinking ring leaves the list for a frame when it reaches alpha 0.
constexpr std::uint64_t kCopyGraceFrames = 3;
// Copies are made in strips of this many rows and kept in parts of whole tiles this wide,
// as coarse as their cover.
constexpr int kTile = 16;
// Clear runs of tiles narrower than this inside a strip are kept with it: fewer parts to draw.
constexpr int kGapTiles = 4;
// Copies smaller than this are kept in one piece: drawn in one go, they are not worth parts.
constexpr std::size_t kPartedBytes = 256u << 10;
// Coloured pictures kept for moving items; beyond this, such items are resampled and coloured
// where drawn. The menu's opening would keep 3 MiB of them at once, at the moment its other
// pictures are all held too; drawing the rest coloured where drawn cost no measurable time.
constexpr std::size_t kTintedBudget = 1536u << 10;
// Every so many frames, a scratch buffer is cut to the most those frames asked of it: one
// grown for a big item of an earlier scene would otherwise stay for good.
constexpr std::uint64_t kScratchFrames = 30;
// Items resampled or coloured where drawn go through the scratch buffers this many rows at
// a time: a big item then never needs a buffer of its whole size beside the pictures.
constexpr int kStripRows = 64;

std::uint32_t pack(const Color& c) {
  auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// Premultiplied, 16 bits a channel, as pixman takes colours.
pixman_color_t premultiplied(std::uint32_t argb) {
  std::uint32_t a = argb >> 24;
  auto pm = [a](std::uint32_t c) { return static_cast<std::uint16_t>((c * a + 127) / 255 * 257); };
  return {pm((argb >> 16) & 0xFF), pm((argb >> 8) & 0xFF), pm(argb & 0xFF), static_cast<std::uint16_t>(a * 257)};
}

bool axis_aligned(const std::array<Vertex, 4>& v) {
  return (v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x) ||
         (v[0].x == v[1].x && v[1].y == v[2].y && v[2].x == v[3].x && v[3].y == v[0].y);
}

// The pixels a quad may touch: those whose centres it covers when it is axis-aligned
// (as the card fills them), every pixel it reaches otherwise (its edges are smoothed).
pixman_box32_t bounds(const std::array<Vertex, 4>& q) {
  float minx = std::min({q[0].x, q[1].x, q[2].x, q[3].x}), maxx = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
  float miny = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), maxy = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
  auto lim = [](float v) { return std::clamp(v, -1e6f, 1e6f); };
  if (axis_aligned(q))
    return {static_cast<int>(std::ceil(lim(minx - 0.5f))), static_cast<int>(std::ceil(lim(miny - 0.5f))),
            static_cast<int>(std::ceil(lim(maxx - 0.5f))), static_cast<int>(std::ceil(lim(maxy - 0.5f)))};
  return {static_cast<int>(std::floor(lim(minx))), static_cast<int>(std::floor(lim(miny))),
          static_cast<int>(std::ceil(lim(maxx))), static_cast<int>(std::ceil(lim(maxy)))};
}

bool same(const pixman_box32_t& a, const pixman_box32_t& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

pixman_box32_t intersect(const pixman_box32_t& a, const pixman_box32_t& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}
bool empty(const pixman_box32_t& b) { return b.x2 <= b.x1 || b.y2 <= b.y1; }
// Regions whose extents meet: only those need a region operation between them.
bool meet(const pixman_region32_t& a, const pixman_region32_t& b) {
  return !empty(intersect(*pixman_region32_extents(&a), *pixman_region32_extents(&b)));
}

// Target pixel -> texel coordinates, both continuous (pixel i spans i..i+1), affine.
struct Mapping {
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;  // u = a x + b y + c, v = d x + e y + f
  bool ok = false;
  Mapping(const std::array<Vertex, 4>& q, int w, int h) {
    const Vertex &p0 = q[0], &p1 = q[1], &p3 = q[3];
    double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p3.x - p0.x, e2y = p3.y - p0.y;
    double det = e1x * e2y - e1y * e2x;
    if (det == 0) return;
    // s, t: the point as p0 + s * e1 + t * e2.
    double sx = e2y / det, sy = -e2x / det, tx = -e1y / det, ty = e1x / det;
    double du1 = (p1.u - p0.u) * w, du3 = (p3.u - p0.u) * w, dv1 = (p1.v - p0.v) * h, dv3 = (p3.v - p0.v) * h;
    a = du1 * sx + du3 * tx;
    b = du1 * sy + du3 * ty;
    d = dv1 * sx + dv3 * tx;
    e = dv1 * sy + dv3 * ty;
    c = p0.u * w - a * p0.x - b * p0.y;
    f = p0.v * h - d * p0.x - e * p0.y;
    ok = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e) &&
         std::isfinite(f) && std::abs(c) < 30000 && std::abs(f) < 30000 && std::abs(a) < 30000 && std::abs(e) < 30000;
  }
  // Texels shown one to one at whole-pixel offsets: nothing to filter.
  bool one_to_one() const {
    auto whole = [](double v) { return std::abs(v - std::round(v)) < 1.0 / 512; };
    return std::abs(a - 1) < 1e-6 && std::abs(e - 1) < 1e-6 && std::abs(b) < 1e-6 && std::abs(d) < 1e-6 && whole(c) &&
           whole(f);
  }
  // As a pixman transform of an image whose pixel (0, 0) lies at target pixel (ox, oy).
  pixman_transform_t transform(int ox, int oy) const {
    pixman_transform_t t;
    auto fx = [](double v) { return pixman_double_to_fixed(v); };
    t.matrix[0][0] = fx(a);
    t.matrix[0][1] = fx(b);
    t.matrix[0][2] = fx(a * ox + b * oy + c);
    t.matrix[1][0] = fx(d);
    t.matrix[1][1] = fx(e);
    t.matrix[1][2] = fx(d * ox + e * oy + f);
    t.matrix[2][0] = 0;
    t.matrix[2][1] = 0;
    t.matrix[2][2] = pixman_fixed_1;
    return t;
  }
};

// Coverage of a quad over a w x h patch whose corner is target pixel (ox, oy).
pixman_image_t* quad_mask(const std::array<Vertex, 4>& q, int ox, int oy, int w, int h) {
  pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, w, h, nullptr, 0);
  if (!mask) return nullptr;
  auto pt = [](const Vertex& v) {
    return pixman_point_fixed_t{pixman_double_to_fixed(v.x), pixman_double_to_fixed(v.y)};
  };
  pixman_triangle_t tris[2] = {{pt(q[0]), pt(q[1]), pt(q[2])}, {pt(q[0]), pt(q[2]), pt(q[3])}};
  pixman_add_triangles(mask, -ox, -oy, 2, tris);
  return mask;
}

// Where an outline is looked for, in square tiles this wide.
constexpr int kOutlineTile = 8;

// The runs of used tiles in a row of them, as [first, end) pairs.
void runs_of(const std::vector<unsigned char>& used, std::vector<std::pair<int, int>>& runs) {
  runs.clear();
  const int n = static_cast<int>(used.size());
  for (int t = 0; t < n;) {
    if (!used[static_cast<std::size_t>(t)]) {
      ++t;
      continue;
    }
    int end = t;
    while (end < n && used[static_cast<std::size_t>(end)]) ++end;
    runs.emplace_back(t, end);
    t = end;
  }
}

// The parts of an image holding any alpha, in tiles, placed at (ox, oy).
void coverage(pixman_image_t* img, int ox, int oy, pixman_region32_t* out) {
  const int w = pixman_image_get_width(img), h = pixman_image_get_height(img);
  const int stride = pixman_image_get_stride(img) / 4;
  const auto* px = reinterpret_cast<const std::uint32_t*>(pixman_image_get_data(img));
  const int tw = (w + kOutlineTile - 1) / kOutlineTile;
  std::vector<unsigned char> used(static_cast<std::size_t>(tw));
  std::vector<std::pair<int, int>> runs;
  for (int ty = 0; ty * kOutlineTile < h; ++ty) {
    std::fill(used.begin(), used.end(), 0);
    for (int y = ty * kOutlineTile; y < std::min(h, (ty + 1) * kOutlineTile); ++y) {
      const std::uint32_t* row = px + static_cast<std::size_t>(y) * stride;
      // A tile found used in an earlier row needs no more looking at.
      for (int t = 0; t < tw; ++t) {
        if (used[static_cast<std::size_t>(t)]) continue;
        std::uint32_t any = 0;
        for (int x = t * kOutlineTile; x < std::min(w, (t + 1) * kOutlineTile); ++x) any |= row[x];
        used[static_cast<std::size_t>(t)] = any != 0;
      }
    }
    runs_of(used, runs);
    for (auto [first, end] : runs) {
      int x0 = first * kOutlineTile, y0 = ty * kOutlineTile;
      pixman_region32_union_rect(out, out, ox + x0, oy + y0, static_cast<unsigned>(std::min(w, end * kOutlineTile) - x0),
                                 static_cast<unsigned>(std::min(h, y0 + kOutlineTile) - y0));
    }
  }
}

// Marks the tiles across `rows` rows of w pixels that hold a pixel for which `hit` is true.
template <class Hit>
void mark_tiles(const std::uint32_t* px, int w, int rows, Hit hit, std::vector<unsigned char>& marked) {
  const int tw = (w + kTile - 1) / kTile;
  marked.assign(static_cast<std::size_t>(tw), 0);
  for (int y = 0; y < rows; ++y) {
    const std::uint32_t* row = px + static_cast<std::size_t>(y) * w;
    for (int t = 0; t < tw; ++t) {
      if (marked[static_cast<std::size_t>(t)]) continue;
      for (int x = t * kTile; x < std::min(w, (t + 1) * kTile); ++x)
        if (hit(row[x])) {
          marked[static_cast<std::size_t>(t)] = 1;
          break;
        }
    }
  }
}

// The runs of tiles holding any alpha across `rows` rows of w pixels, as [first, end) tile pairs.
void used_runs(const std::uint32_t* px, int w, int rows, std::vector<unsigned char>& used,
               std::vector<std::pair<int, int>>& runs) {
  mark_tiles(px, w, rows, [](std::uint32_t v) { return v != 0; }, used);
  runs_of(used, runs);
}

// The runs of tiles fully opaque across `rows` rows of w pixels, as [first, end) tile pairs.
void opaque_runs(const std::uint32_t* px, int w, int rows, std::vector<unsigned char>& opaque,
                 std::vector<std::pair<int, int>>& runs) {
  mark_tiles(px, w, rows, [](std::uint32_t v) { return (v >> 24) != 0xFF; }, opaque);
  for (unsigned char& t : opaque) t = !t;
  runs_of(opaque, runs);
}

// Adds runs of tiles of a strip `rows` high and w wide, whose corner is (x, y), to `into`.
void add_runs(const std::vector<std::pair<int, int>>& runs, int x, int y, int w, int rows, pixman_region32_t* into) {
  for (auto [first, end] : runs)
    pixman_region32_union_rect(into, into, x + first * kTile, y,
                               static_cast<unsigned>(std::min(w, end * kTile) - first * kTile),
                               static_cast<unsigned>(rows));
}

// Multiplies each channel of premultiplied pixels by a colour (0xRRGGBB), in place.
void multiply(pixman_image_t* img, std::uint32_t rgb) {
  pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_color_t tint = premultiplied(rgb | 0xFF000000u);
  pixman_image_t* one = pixman_image_create_solid_fill(&white);
  pixman_image_t* by = pixman_image_create_solid_fill(&tint);
  pixman_image_set_component_alpha(by, 1);
  pixman_image_composite32(PIXMAN_OP_IN_REVERSE, one, by, img, 0, 0, 0, 0, 0, 0, pixman_image_get_width(img),
                           pixman_image_get_height(img));
  pixman_image_unref(by);
  pixman_image_unref(one);
}

// Copies the pixels of `where` inside `view` between two images of one 32-bit format, row by
// row: a plain copy, which pixman's general path makes several times dearer. The kept layer
// has pixels inside the view alone.
void copy_pixels(pixman_image_t* from, pixman_image_t* to, const pixman_region32_t& where, const pixman_box32_t& view) {
  const auto* src = reinterpret_cast<const std::uint8_t*>(pixman_image_get_data(from));
  auto* dst = reinterpret_cast<std::uint8_t*>(pixman_image_get_data(to));
  const int ss = pixman_image_get_stride(from), ds = pixman_image_get_stride(to);
  const int w = std::min(pixman_image_get_width(from), pixman_image_get_width(to));
  const int h = std::min(pixman_image_get_height(from), pixman_image_get_height(to));
  int n = 0;
  const pixman_box32_t* rects = pixman_region32_rectangles(&where, &n);
  for (int i = 0; i < n; ++i) {
    const pixman_box32_t r = intersect(intersect(rects[i], {0, 0, w, h}), view);
    if (empty(r)) continue;
    const auto bytes = static_cast<std::size_t>(r.x2 - r.x1) * 4;
    for (int y = r.y1; y < r.y2; ++y)
      std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * ds + r.x1 * 4, src + static_cast<std::ptrdiff_t>(y) * ss + r.x1 * 4,
                  bytes);
  }
}

}  // namespace

Compositor::Copy::~Copy() {
  clear();
  pixman_region32_fini(&cover);
  pixman_region32_fini(&solid);
}

void Compositor::Copy::clear() {
  for (const Part& p : parts) pixman_image_unref(p.image);
  parts.clear();
  pixman_region32_clear(&solid);
  made = false;
  alpha_only = false;
}

std::size_t Compositor::Copy::bytes() const {
  std::size_t n = 0;
  for (const Part& p : parts)
    n += static_cast<std::size_t>(pixman_image_get_stride(p.image)) * pixman_image_get_height(p.image);
  return n;
}

bool Compositor::Rec::same(const Rec& o) const {
  if (id != o.id || color != o.color || ready != o.ready) return false;
  return std::memcmp(q.data(), o.q.data(), sizeof q) == 0;
}

bool Compositor::Key::operator==(const Key& o) const {
  return id == o.id && std::memcmp(q.data(), o.q.data(), sizeof q) == 0;
}

std::size_t Compositor::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::uint64_t>()(k.id);
  for (const Vertex& v : k.q)
    for (float f : {v.x, v.y, v.u, v.v}) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      h = h * 1000003u ^ bits;
    }
  return h;
}

Compositor::Compositor() { pixman_region32_init(&damage_); }

Compositor::~Compositor() {
  drop_copies();
  for (Tinted& t : tinted_) pixman_image_unref(t.image);
  drop_kept();
  pixman_region32_fini(&damage_);
}

void Compositor::changed(const pixman_box32_t& box, pixman_region32_t* into) {
  pixman_box32_t b = intersect(box, area_);
  if (empty(b)) return;
  pixman_region32_union_rect(into, into, b.x1, b.y1, static_cast<unsigned>(b.x2 - b.x1),
                             static_cast<unsigned>(b.y2 - b.y1));
}

void Compositor::changed(const Rec& rec, pixman_region32_t* into) {
  const pixman_box32_t box = intersect(rec.box, area_);
  if (empty(box)) return;
  auto it = rec.picture ? outlines_.find(rec.id) : outlines_.end();
  Mapping m(rec.q, rec.w, rec.h);
  const double det = m.a * m.e - m.b * m.d;
  if (it == outlines_.end() || !m.ok || std::abs(det) < 1e-9) {
    changed(box, into);
    return;
  }
  // Each box of texels (grown by the slack) taken back to target pixels, with a pixel
  // more for rounding, inside the item's own box.
  std::vector<pixman_box32_t>& out = outline_boxes_;
  out.clear();
  for (const pixman_box32_t& t : it->second.boxes) {
    const double u[2] = {static_cast<double>(t.x1 - rec.slack) - m.c, static_cast<double>(t.x2 + rec.slack) - m.c};
    const double v[2] = {static_cast<double>(t.y1 - rec.slack) - m.f, static_cast<double>(t.y2 + rec.slack) - m.f};
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    for (double uu : u)
      for (double vv : v) {
        const double x = (m.e * uu - m.b * vv) / det, y = (m.a * vv - m.d * uu) / det;
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
    auto lim = [](double d) { return static_cast<int>(std::clamp(d, -1e6, 1e6)); };
    pixman_box32_t b = intersect({lim(std::floor(x1)) - 1, lim(std::floor(y1)) - 1, lim(std::ceil(x2)) + 1,
                                  lim(std::ceil(y2)) + 1},
                                 box);
    if (!empty(b)) out.push_back(b);
  }
  if (out.empty()) return;
  pixman_region32_t r;
  pixman_region32_init_rects(&r, out.data(), static_cast<int>(out.size()));
  pixman_region32_union(into, into, &r);
  pixman_region32_fini(&r);
}

void Compositor::make_outline(const Rec& rec, pixman_image_t* src) {
  Outline& o = outlines_[rec.id];
  o.frame = frame_;
  if (!o.boxes.empty()) return;
  if (!PIXMAN_FORMAT_A(pixman_image_get_format(src))) {
    o.boxes.push_back({0, 0, rec.w, rec.h});  // opaque
    return;
  }
  // Found in the pixels at hand, which may be kept smaller than the picture.
  pixman_region32_t shows;
  pixman_region32_init(&shows);
  coverage(src, 0, 0, &shows);
  const double fx = static_cast<double>(rec.w) / pixman_image_get_width(src),
               fy = static_cast<double>(rec.h) / pixman_image_get_height(src);
  int n = 0;
  const pixman_box32_t* b = pixman_region32_rectangles(&shows, &n);
  for (int i = 0; i < n; ++i)
    o.boxes.push_back({static_cast<int>(std::floor(b[i].x1 * fx)), static_cast<int>(std::floor(b[i].y1 * fy)),
                       static_cast<int>(std::ceil(b[i].x2 * fx)), static_cast<int>(std::ceil(b[i].y2 * fy))});
  pixman_region32_fini(&shows);
  // A picture showing nothing at all still needs an entry, or it would be looked at again.
  if (o.boxes.empty()) o.boxes.push_back({0, 0, 0, 0});
}

void Compositor::forget_outlines() {
  for (const Rec& r : shown_)
    if (r.picture)
      if (auto it = outlines_.find(r.id); it != outlines_.end()) it->second.frame = frame_;
  std::erase_if(outlines_, [this](const auto& e) { return e.second.frame != frame_; });
}

const pixman_region32_t& Compositor::draw(pixman_image_t* target, const DrawList& list, const ViewRect& view,
                                          bool full) {
  ++frame_;
  target_ = target;
  const int tw = pixman_image_get_width(target), th = pixman_image_get_height(target);
  next_.clear();
  next_.reserve(list.items.size());
  moves_.begin(list.items.size());
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    Rec r;
    if (item.texture) {
      r.picture = static_cast<CpuPicture*>(item.texture->native.get());
      if (!r.picture) continue;  // a picture that failed to load draws nothing
      r.id = r.picture->id();
      // A picture that arrives from its reader changes the frame where it shows.
      r.ready = r.picture->ready();
    }
    const WholePixelMoves::Placed at = moves_.place(i, reinterpret_cast<std::uintptr_t>(item.texture), item.quad);
    r.q = at.quad;
    r.from = at.from;
    r.dx = at.dx;
    r.dy = at.dy;
    r.steps = at.steps;
    for (std::array<Vertex, 4>* quad : {&r.q, &r.from})
      for (Vertex& v : *quad) {
        v.x += static_cast<float>(view.x);
        v.y += static_cast<float>(view.y);
      }
    r.color = pack(item.color);
    r.box = bounds(r.q);
    if (r.picture) {
      r.w = r.picture->width();
      r.h = r.picture->height();
      // Bilinear samples reach a texel beyond, and a picture kept smaller has bigger
      // texels that may show a little beyond its own.
      r.slack = 2 * r.picture->shrink_for(1e9);
    }
    next_.push_back(r);
  }
  std::uint32_t clear = pack(list.clear_color) | 0xFF000000u;
  const bool new_format = base_ && pixman_image_get_format(base_) != pixman_image_get_format(target);
  if (tw != tw_ || th != th_ || !(view == view_) || new_format) {
    // Kept copies are cut to the view they were made in.
    drop_copies();
    full = true;
  }
  if (clear != clear_) full = true;
  tw_ = tw;
  th_ = th;
  clear_ = clear;
  view_ = view;
  area_ = intersect({view.x, view.y, view.x + view.w, view.y + view.h}, {0, 0, tw, th});
  if (empty(area_)) area_ = {0, 0, 0, 0};

  pixman_region32_clear(&damage_);
  changes_.clear();
  std::size_t lowest = next_.size();  // the lowest item that changed
  // Items in [moved_from, moved_end) of the last list were replaced by those in
  // [moved_from, moved_end + shift) of this one; those after them moved by `shift`.
  std::size_t moved_from = next_.size(), moved_end = next_.size();
  std::ptrdiff_t shift = 0;
  bool hide_changes = false;  // the changes go into the damage less what still items hide
  if (full) {
    changed(area_, &damage_);
    lowest = 0;
  } else {
    // Items alike at the start and at the end of both lists are left alone; what
    // differs in between is redrawn where it was and where it is now.
    std::size_t n = std::min(shown_.size(), next_.size()), p = 0, s = 0;
    while (p < n && shown_[p].same(next_[p])) ++p;
    while (s < n - p && shown_[shown_.size() - 1 - s].same(next_[next_.size() - 1 - s])) ++s;
    std::size_t old_end = shown_.size() - s, new_end = next_.size() - s;
    if (old_end == new_end) {
      for (std::size_t i = p; i < new_end; ++i) {
        const Rec& was = shown_[i];
        const Rec& now = next_[i];
        if (was.same(now)) continue;
        Change c{i, {}};
        if (was.id == now.id && std::memcmp(was.q.data(), now.q.data(), sizeof was.q) == 0) {
          // Only the colour changed: invisible before and after is no change, and a kept
          // copy changes only where it shows anything.
          if ((was.color >> 24) == 0 && (now.color >> 24) == 0) continue;
          auto it = copies_.find(Key{now.id, now.q});
          if (it != copies_.end() && it->second.made) {
            pixman_region32_t& a = c.area.r;
            pixman_region32_init_rect(&a, area_.x1, area_.y1, static_cast<unsigned>(area_.x2 - area_.x1),
                                      static_cast<unsigned>(area_.y2 - area_.y1));
            pixman_region32_intersect(&a, &a, &it->second.cover);
          } else {
            changed(was, &c.area.r);
            changed(now, &c.area.r);
          }
        } else {
          changed(was, &c.area.r);
          changed(now, &c.area.r);
        }
        lowest = std::min(lowest, i);
        changes_.push_back(std::move(c));
      }
      hide_changes = true;
    } else {
      lowest = p;
      moved_from = p;
      moved_end = old_end;
      shift = static_cast<std::ptrdiff_t>(new_end) - static_cast<std::ptrdiff_t>(old_end);
      for (std::size_t i = p; i < old_end; ++i) changed(shown_[i], &damage_);
      for (std::size_t i = p; i < new_end; ++i) changed(next_[i], &damage_);
      Change c{p, {}};
      pixman_region32_copy(&c.area.r, &damage_);
      changes_.push_back(std::move(c));
    }
  }
  std::swap(shown_, next_);
  if (lowest < shown_.size() || shown_.size() != next_.size()) drop_copies_not_shown();
  if (hide_changes) add_seen_changes();

  if (full)
    drop_kept();
  else
    invalidate_kept(moved_from, moved_end, shift);
  // Once the lowest change has stayed at one item for a while, the kept layer is made to
  // hold everything below it over the whole view.
  steady_ = lowest == last_lowest_ ? steady_ + 1 : 0;
  last_lowest_ = lowest;
  if (!full && steady_ == kSteadyFrames && lowest >= 1 && lowest < shown_.size() && kept_floor() < lowest)
    build_base(lowest);
  paint(target_, damage_, shown_.size());
  forget_unused();
  forget_glides();
  forget_tinted();
  fit_scratch();
  forget_outlines();
  if (full) {
    // The bars beside the game's area, and the whole target reported changed.
    pixman_region32_t bars;
    pixman_region32_init_rect(&bars, 0, 0, static_cast<unsigned>(tw), static_cast<unsigned>(th));
    pixman_region32_subtract(&bars, &bars, &damage_);
    int nb = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(&bars, &nb);
    pixman_color_t black{0, 0, 0, 0xFFFF};
    if (nb > 0) pixman_image_fill_boxes(PIXMAN_OP_SRC, target, &black, nb, b);
    pixman_region32_fini(&bars);
    pixman_region32_reset(&damage_, std::array<pixman_box32_t, 1>{{{0, 0, tw, th}}}.data());
  }
  target_ = nullptr;
  return damage_;
}

void Compositor::add_seen_changes() {
  // A pixel under an item that stayed as it was and is opaque there shows that item still,
  // whatever changed below it (the glow growing under the wheel). The kept layer is still
  // put right there by the whole change.

  // An opaque item beside every change hides none of them.
  pixman_box32_t reach{0, 0, 0, 0};
  for (const Change& c : changes_) {
    const pixman_box32_t& e = *pixman_region32_extents(&c.area.r);
    if (empty(e)) continue;
    reach = empty(reach) ? e
                         : pixman_box32_t{std::min(reach.x1, e.x1), std::min(reach.y1, e.y1), std::max(reach.x2, e.x2),
                                          std::max(reach.y2, e.y2)};
  }
  Region over;
  std::size_t above = shown_.size();  // items from here up are in `over` already
  for (auto c = changes_.rbegin(); c != changes_.rend(); ++c) {
    // The items between two changes are unchanged.
    for (std::size_t j = c->item + 1; j < above; ++j) {
      const Rec& r = shown_[j];
      if (!r.picture || (r.color >> 24) != 0xFF || empty(intersect(r.box, reach))) continue;
      // Drawn from its copy this frame, as it was before.
      auto it = copies_.find(Key{r.id, r.q});
      if (it == copies_.end() || !it->second.shows_in(r.color & 0x00FFFFFFu)) continue;
      if (pixman_region32_not_empty(&it->second.solid)) pixman_region32_union(&over.r, &over.r, &it->second.solid);
    }
    above = c->item;
    if (over.empty() || !meet(over.r, c->area.r)) {
      pixman_region32_union(&damage_, &damage_, &c->area.r);
    } else {
      Region seen;
      pixman_region32_subtract(&seen.r, &c->area.r, &over.r);
      pixman_region32_union(&damage_, &damage_, &seen.r);
    }
  }
}

void Compositor::drop_kept() {
  kept_.clear();
  if (base_) pixman_image_unref(base_);
  base_ = nullptr;
}

void Compositor::invalidate_kept(std::size_t moved_from, std::size_t moved_end, std::ptrdiff_t shift) {
  // Pixels holding an item that changed there hold the wrong picture now.
  for (Kept& kept : kept_)
    for (const Change& c : changes_)
      if (c.item < kept.k && meet(kept.region.r, c.area.r))
        pixman_region32_subtract(&kept.region.r, &kept.region.r, &c.area.r);
  // Where items came or went, the rest of a layer above them holds the same picture as
  // before, as the same items now further up or down the list; one reaching into the
  // replaced items holds the items below them.
  if (shift != 0 || moved_end > moved_from)
    for (Kept& kept : kept_)
      if (kept.k > moved_from)
        kept.k = kept.k >= moved_end ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(kept.k) + shift) : moved_from;
  std::erase_if(kept_, [](const Kept& kept) { return kept.region.empty(); });
  // Layers brought to one depth become one.
  for (std::size_t i = 1; i < kept_.size();) {
    if (kept_[i].k == kept_[i - 1].k) {
      pixman_region32_union(&kept_[i - 1].region.r, &kept_[i - 1].region.r, &kept_[i].region.r);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (kept_.empty()) drop_kept();
}

std::size_t Compositor::kept_floor() const {
  if (kept_.empty()) return 0;
  // The layers lie inside the view and apart: they cover it when their pixels add up to it.
  std::int64_t pixels = 0;
  for (const Kept& kept : kept_) {
    int n = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(&kept.region.r, &n);
    for (int i = 0; i < n; ++i)
      pixels += static_cast<std::int64_t>(rects[i].x2 - rects[i].x1) * (rects[i].y2 - rects[i].y1);
  }
  const std::int64_t view = static_cast<std::int64_t>(area_.x2 - area_.x1) * (area_.y2 - area_.y1);
  return pixels >= view ? kept_.front().k : 0;
}

void Compositor::paint(pixman_image_t* dst, const pixman_region32_t& where, std::size_t end) {
  if (!pixman_region32_not_empty(&where)) return;
  const bool on_target = dst != base_;
  // Where the kept layer holds items, drawing starts above them; elsewhere from the clear colour.
  struct Start {
    std::size_t k;
    Region from;
  };
  std::vector<Start> starts;
  Region bare;
  pixman_region32_copy(&bare.r, &where);
  for (const Kept& kept : kept_) {
    if (kept.k == 0 || !meet(where, kept.region.r)) continue;
    Start st{std::min(kept.k, end), {}};
    pixman_region32_intersect(&st.from.r, &where, &kept.region.r);
    if (st.from.empty()) continue;
    pixman_region32_subtract(&bare.r, &bare.r, &st.from.r);
    if (on_target) copy_pixels(base_, dst, st.from.r, area_);
    starts.push_back(std::move(st));
  }
  if (!bare.empty()) {
    int n = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(&bare.r, &n);
    pixman_color_t bg = premultiplied(clear_);
    pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &bg, n, rects);
  }
  // On the target, each pixel of the kept layer is brought up to the lowest item that
  // changed there this frame: the next change there starts from it. This needs no
  // drawing of its own, only a copy on the way up.
  struct Snap {
    std::size_t k;
    Region region;
  };
  std::vector<Snap> snaps;
  if (on_target && base_) {
    Region below;  // pixels given to a lower change already
    for (const Change& c : changes_) {
      if (c.item == 0 || c.item >= end || !meet(c.area.r, where)) continue;
      Snap sn{c.item, {}};
      pixman_region32_intersect(&sn.region.r, &c.area.r, &where);
      pixman_region32_subtract(&sn.region.r, &sn.region.r, &below.r);
      pixman_region32_union(&below.r, &below.r, &c.area.r);
      for (const Kept& kept : kept_)
        if (kept.k == c.item && meet(sn.region.r, kept.region.r))
          pixman_region32_subtract(&sn.region.r, &sn.region.r, &kept.region.r);
      if (!sn.region.empty()) snaps.push_back(std::move(sn));
    }
  }
  // Each item is drawn once over its part of the pixels being drawn; pixman keeps to them
  // through the target's clip region.
  Region active;
  pixman_region32_copy(&active.r, &bare.r);
  std::size_t next_start = 0, next_snap = 0;
  bool clip_set = false;
  for (std::size_t k = 0; k < end; ++k) {
    bool grew = false;
    for (; next_start < starts.size() && starts[next_start].k <= k; ++next_start) {
      pixman_region32_union(&active.r, &active.r, &starts[next_start].from.r);
      grew = true;
    }
    for (; next_snap < snaps.size() && snaps[next_snap].k <= k; ++next_snap)
      copy_pixels(dst, base_, snaps[next_snap].region.r, area_);
    if (grew || !clip_set) {
      if (active.empty()) continue;
      pixman_image_set_clip_region32(dst, &active.r);
      clip_set = true;
    }
    const Rec& rec = shown_[k];
    if ((rec.color >> 24) == 0) continue;
    pixman_box32_t clip = intersect(intersect(*pixman_region32_extents(&active.r), rec.box), area_);
    if (empty(clip) || pixman_region32_contains_rectangle(&active.r, &clip) == PIXMAN_REGION_OUT) continue;
    painting_ = &active.r;
    pixman_image_t* keep = target_;
    target_ = dst;
    draw_item(rec, clip);
    target_ = keep;
    painting_ = nullptr;
  }
  pixman_image_set_clip_region32(dst, nullptr);
  // The copied pixels now hold the items below their change.
  for (Snap& sn : snaps) {
    for (Kept& kept : kept_)
      if (meet(kept.region.r, sn.region.r)) pixman_region32_subtract(&kept.region.r, &kept.region.r, &sn.region.r);
    auto at = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) { return kept.k >= sn.k; });
    if (at != kept_.end() && at->k == sn.k)
      pixman_region32_union(&at->region.r, &at->region.r, &sn.region.r);
    else
      kept_.insert(at, Kept{sn.k, std::move(sn.region)});
  }
  std::erase_if(kept_, [](const Kept& kept) { return kept.region.empty(); });
}

void Compositor::build_base(std::size_t k) {
  // Addressed in target pixels, so that it is drawn as the target is, with pixels for the view
  // alone: in a wide window the bars beside it would be a third of it or more.
  if (base_ && !same(base_area_, area_)) drop_kept();
  if (!base_) {
    // The copies of what goes into it are let go first, so the two are never held together;
    // not those that are all that is left of a picture's pixels (reading it again would stall),
    // nor those kept instead of their picture.
    for (std::size_t i = 0; i < k; ++i)
      if (shown_[i].picture && shown_[i].picture->decoded())
        if (auto it = copies_.find(Key{shown_[i].id, shown_[i].q});
            it != copies_.end() && !copy_instead(shown_[i], it->second)) {
          copy_bytes_ -= it->second.bytes();
          it->second.clear();
        }
    // In the target's own format, so that pixels go between the two as plain copies.
    base_ = new_image_within(pixman_image_get_format(target_), area_);
    if (!base_) return;
    base_area_ = area_;
  }
  // Drawn in its own pixels where it holds fewer items, from what it holds there.
  Region fewer;
  pixman_region32_init_rect(&fewer.r, area_.x1, area_.y1, static_cast<unsigned>(area_.x2 - area_.x1),
                            static_cast<unsigned>(area_.y2 - area_.y1));
  for (const Kept& kept : kept_)
    if (kept.k >= k) pixman_region32_subtract(&fewer.r, &fewer.r, &kept.region.r);
  if (fewer.empty()) return;
  building_base_ = true;
  paint(base_, fewer.r, k);
  building_base_ = false;
  for (Kept& kept : kept_) pixman_region32_subtract(&kept.region.r, &kept.region.r, &fewer.r);
  std::erase_if(kept_, [](const Kept& kept) { return kept.region.empty(); });
  auto at = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) { return kept.k >= k; });
  if (at != kept_.end() && at->k == k)
    pixman_region32_union(&at->region.r, &at->region.r, &fewer.r);
  else
    kept_.insert(at, Kept{k, std::move(fewer)});
}

void Compositor::drop_copies() {
  copies_.clear();
  glides_.clear();
  copy_bytes_ = 0;
}

void Compositor::drop_copies_not_shown() {
  ++listing_;
  shown_ids_.clear();
  for (const Rec& r : shown_)
    if (r.picture) {
      shown_ids_.push_back(r.id);
      if (auto it = copies_.find(Key{r.id, r.q}); it != copies_.end()) it->second.listed = listing_;
    }
  std::sort(shown_ids_.begin(), shown_ids_.end());
  erase_copies_if([this](const Key& k, const Copy& c) {
    return c.listed != listing_ && !(in_grace(c) && std::binary_search(shown_ids_.begin(), shown_ids_.end(), k.id));
  });
}

bool Compositor::copy_instead(const Rec& rec, const Copy& c) {
  return c.made && rec.picture->held_bytes() >= kReleaseBytes && c.bytes() < rec.picture->held_bytes();
}

bool Compositor::in_grace(const Copy& c) const { return c.made && c.frame + kCopyGraceFrames >= frame_; }

template <class Pred>
void Compositor::erase_copies_if(Pred pred) {
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (pred(it->first, it->second)) {
      copy_bytes_ -= it->second.bytes();
      it = copies_.erase(it);
    } else {
      ++it;
    }
  }
}

void Compositor::forget_unused() {
  // Every item on screen marks its copy as used, drawn this frame or not. Those inside
  // the kept layer need none while it holds and leave the budget to the rest, unless the
  // copy is all that is left of their pixels (reading them again would stall a frame).
  const std::size_t floor = kept_floor();
  for (std::size_t k = 0; k < shown_.size(); ++k) {
    const Rec& r = shown_[k];
    if (!r.picture) continue;
    auto it = copies_.find(Key{r.id, r.q});
    if (k < floor && r.picture->decoded() && (it == copies_.end() || !copy_instead(r, it->second))) {
      r.picture->seen_frame = frame_;
      r.picture->all_copied = false;
      continue;
    }
    Copy& c = it != copies_.end() ? it->second : copies_[Key{r.id, r.q}];
    c.frame = frame_;
    if (r.picture->seen_frame != frame_) {
      r.picture->seen_frame = frame_;
      r.picture->all_copied = true;
    }
    // A coloured copy is made again from the picture when the colour changes.
    if (!c.made || c.rgb != 0x00FFFFFFu) r.picture->all_copied = false;
  }
  // A big picture whose every use on screen is drawn from a kept copy needs its own
  // pixels only when one of them moves; they are read again then.
  for (const Rec& r : shown_) {
    CpuPicture* p = r.picture;
    if (!p || p->seen_frame != frame_) continue;
    p->seen_frame = 0;  // once per picture
    p->idle_frames = p->all_copied ? p->idle_frames + 1 : 0;
    // By what it holds: a big picture kept small (the picture fifteen's in the menu's wheel,
    // 64 KiB of 4 MiB) is not worth letting go, and once let go it was read again whole on
    // the main thread when the puzzle showed it, a frame of 50-60 ms.
    if (p->idle_frames >= kReleaseAfterFrames && p->held_bytes() >= kReleaseBytes) p->release();
  }
  erase_copies_if([this](const Key&, const Copy& c) { return c.frame != frame_ && !in_grace(c); });
}

Compositor::Copy* Compositor::copy_for(const Rec& rec, pixman_image_t* src) {
  // An item is kept resampled once it has stayed in place since the last frame;
  // moving items are resampled each time.
  auto it = copies_.find(Key{rec.id, rec.q});
  if (it == copies_.end()) return nullptr;
  Copy& c = it->second;
  const std::uint32_t rgb = rec.color & 0x00FFFFFFu;
  if (c.shows_in(rgb)) return &c;
  if (c.made) {
    // Coloured anew: made again in the new colour.
    copy_bytes_ -= c.bytes();
    c.clear();
  }
  // Items drawn into the kept layer are drawn there once.
  if (building_base_) return nullptr;
  // Entries left from the last frame are the items that stayed.
  if (copy_bytes_ >= kCopyBudget) return nullptr;
  if (!fill_copy(rec, src, intersect(rec.box, area_), c)) {
    c.clear();
    pixman_region32_clear(&c.cover);
    return nullptr;
  }
  return &c;
}

bool Compositor::fill_copy(const Rec& rec, pixman_image_t* src, const pixman_box32_t& box, Copy& c) {
  if (empty(box)) return false;
  // A small picture drawn big (a panel stretched from a rounded square) is cheap to draw
  // again where it changes, and its copy would hold many times its pixels.
  const auto pixels = static_cast<std::size_t>(box.x2 - box.x1) * static_cast<std::size_t>(box.y2 - box.y1);
  if (pixels > kMagnifiedCopy * static_cast<std::size_t>(pixman_image_get_width(src)) *
                   static_cast<std::size_t>(pixman_image_get_height(src)))
    return false;
  if (!make_copy(rec, src, box, c)) return false;
  colour(c, rec.color & 0x00FFFFFFu);
  c.box = box;
  copy_bytes_ += c.bytes();
  return true;
}

Compositor::Copy* Compositor::glide_copy(const Rec& rec, pixman_image_t* src) {
  if (rec.steps == 0) return nullptr;
  // Drawn moved, the copy must touch the very pixels the item touches where it is now.
  const pixman_box32_t start = bounds(rec.from);
  if (!same({start.x1 + rec.dx, start.y1 + rec.dy, start.x2 + rec.dx, start.y2 + rec.dy}, rec.box)) return nullptr;
  const std::uint32_t rgb = rec.color & 0x00FFFFFFu;
  const Key key{rec.id, rec.from};
  if (auto it = glides_.find(key); it != glides_.end() && it->second.made) {
    Copy& c = it->second;
    if (c.shows_in(rgb)) {
      c.frame = frame_;
      return &c;
    }
    copy_bytes_ -= c.bytes();
    glides_.erase(it);
  }
  // Made once a move has gone on for a frame: an item nudged once is not worth a copy.
  if (!src || rec.steps < 2 || building_base_ || copy_bytes_ >= kCopyBudget) return nullptr;
  // Whole, as the move may bring any part of it into view, but never bigger than the view.
  const auto pixels = static_cast<std::size_t>(start.x2 - start.x1) * static_cast<std::size_t>(start.y2 - start.y1);
  const auto view = static_cast<std::size_t>(area_.x2 - area_.x1) * static_cast<std::size_t>(area_.y2 - area_.y1);
  if (pixels > view) return nullptr;
  Rec there = rec;
  there.q = rec.from;
  there.box = start;
  Copy& c = glides_[key];
  if (!fill_copy(there, src, start, c)) {
    glides_.erase(key);
    return nullptr;
  }
  c.frame = frame_;
  return &c;
}

void Compositor::forget_glides() {
  // Those not drawn in this frame or the last: their move ended or they went.
  std::erase_if(glides_, [this](const auto& e) {
    if (e.second.frame + 1 >= frame_) return false;
    copy_bytes_ -= e.second.bytes();
    return true;
  });
}

bool Compositor::make_copy(const Rec& rec, pixman_image_t* src, const pixman_box32_t& box, Copy& c) {
  Mapping m(rec.q, pixman_image_get_width(src), pixman_image_get_height(src));
  if (!m.ok) return false;
  const int w = box.x2 - box.x1, h = box.y2 - box.y1;
  const bool aligned = axis_aligned(rec.q);
  pixman_image_t* strip = scratch(0, w, kTile, false);
  if (!strip) return false;
  const auto* px = reinterpret_cast<const std::uint32_t*>(pixman_image_get_data(strip));
  // A strip's rows are sampled as in one pass over the whole box: its transform starts whole
  // rows further down, which pixman adds exactly.
  const pixman_transform_t over_box = m.transform(box.x1, box.y1);
  pixman_image_set_filter(src, m.one_to_one() ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  const bool one_piece = static_cast<std::size_t>(w) * h * 4 < kPartedBytes;
  // Parts still growing: a span of the strips' tiles and the rows kept so far, with room for
  // the rest of the box (given back when it ends; rows never written cost nothing).
  struct Growing {
    int x0, x1, y0, rows = 0;
    std::uint32_t* px = nullptr;
  };
  std::vector<Growing> growing;
  bool ok = true;
  auto finish = [&] {
    for (Growing& g : growing) {
      const int gw = g.x1 - g.x0;
      auto* bits = static_cast<std::uint32_t*>(pixel_memory::resize(g.px, static_cast<std::size_t>(gw) * g.rows * 4));
      if (bits) g.px = bits;
      pixman_image_t* img = image_over(PIXMAN_a8r8g8b8, gw, g.rows, g.px, gw * 4);
      if (!img) {
        ok = false;
        continue;
      }
      c.parts.push_back({img, box.x1 + g.x0, box.y1 + g.y0});
    }
    growing.clear();
  };
  std::vector<unsigned char> used, opaque;
  std::vector<std::pair<int, int>> runs, solid_runs;
  pixman_region32_clear(&c.cover);
  pixman_region32_clear(&c.solid);
  for (int y = 0; y < h && ok; y += kTile) {
    const int rows = std::min(kTile, h - y);
    pixman_transform_t t = over_box;
    const std::int64_t tx = t.matrix[0][2] + static_cast<std::int64_t>(t.matrix[0][1]) * y;
    const std::int64_t ty = t.matrix[1][2] + static_cast<std::int64_t>(t.matrix[1][1]) * y;
    if (tx != static_cast<pixman_fixed_t>(tx) || ty != static_cast<pixman_fixed_t>(ty)) {
      ok = false;
      break;
    }
    t.matrix[0][2] = static_cast<pixman_fixed_t>(tx);
    t.matrix[1][2] = static_cast<pixman_fixed_t>(ty);
    pixman_image_set_transform(src, &t);
    pixman_image_t* mask = aligned ? nullptr : quad_mask(rec.q, box.x1, box.y1 + y, w, rows);
    pixman_image_composite32(PIXMAN_OP_SRC, src, mask, strip, 0, 0, 0, 0, 0, 0, w, rows);
    if (mask) pixman_image_unref(mask);
    used_runs(px, w, rows, used, runs);
    add_runs(runs, box.x1, box.y1 + y, w, rows, &c.cover);
    opaque_runs(px, w, rows, opaque, solid_runs);
    add_runs(solid_runs, box.x1, box.y1 + y, w, rows, &c.solid);
    // Narrow clear gaps are kept: parts then run on down through more strips.
    std::size_t n = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (n > 0 && runs[i].first - runs[n - 1].second < kGapTiles)
        runs[n - 1].second = runs[i].second;
      else
        runs[n++] = runs[i];
    }
    runs.resize(n);
    if (one_piece) runs.assign(1, {0, (w + kTile - 1) / kTile});
    bool same = runs.size() == growing.size();
    for (std::size_t i = 0; same && i < runs.size(); ++i)
      same = growing[i].x0 == runs[i].first * kTile && growing[i].x1 == std::min(w, runs[i].second * kTile);
    if (!same) {
      finish();
      for (auto [first, end] : runs) {
        Growing g{first * kTile, std::min(w, end * kTile), y};
        g.px = static_cast<std::uint32_t*>(pixel_memory::allocate(static_cast<std::size_t>(g.x1 - g.x0) * (h - y) * 4));
        if (!g.px) ok = false;
        growing.push_back(g);
      }
      if (!ok) break;
    }
    for (Growing& g : growing) {
      const int gw = g.x1 - g.x0;
      for (int r = 0; r < rows; ++r)
        std::memcpy(g.px + static_cast<std::size_t>(g.rows + r) * gw, px + static_cast<std::size_t>(r) * w + g.x0,
                    static_cast<std::size_t>(gw) * 4);
      g.rows += rows;
    }
  }
  if (ok) {
    finish();
  } else {
    for (Growing& g : growing) pixel_memory::release(g.px);
  }
  pixman_image_set_transform(src, nullptr);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
  pixman_image_unref(strip);
  c.made = ok;
  return ok;
}

void Compositor::draw_copy(const Copy& c, const pixman_box32_t& clip, std::uint32_t color, int dx, int dy) {
  // A copy in colour holds the item's colour already; one of alpha alone is the mask of it.
  pixman_image_t* solid = nullptr;
  if (c.alpha_only) {
    const pixman_color_t pm = premultiplied(color);
    solid = pixman_image_create_solid_fill(&pm);
    if (!solid) return;
  }
  // Outside its parts a copy is clear: nothing to draw there.
  for (const Copy::Part& p : c.parts) {
    const int x = p.x + dx, y = p.y + dy;
    const pixman_box32_t part =
        intersect(clip, {x, y, x + pixman_image_get_width(p.image), y + pixman_image_get_height(p.image)});
    if (empty(part)) continue;
    if (solid)
      pixman_image_composite32(PIXMAN_OP_OVER, solid, p.image, target_, 0, 0, part.x1 - x, part.y1 - y, part.x1,
                               part.y1, part.x2 - part.x1, part.y2 - part.y1);
    else
      composite_tinted(p.image, x, y, part, color | 0x00FFFFFFu);
  }
  if (solid) pixman_image_unref(solid);
}

void Compositor::colour(Copy& c, std::uint32_t rgb) {
  if (keep_alpha_only(c))
    c.rgb = 0x00FFFFFFu;  // coloured where drawn
  else if (rgb != 0x00FFFFFFu)
    for (const Copy::Part& p : c.parts) multiply(p.image, rgb);
  if (!c.alpha_only) c.rgb = rgb;
}

bool Compositor::keep_alpha_only(Copy& c) {
  // Premultiplied white has every channel equal to its alpha; filtering keeps it so.
  for (const Copy::Part& p : c.parts) {
    const int w = pixman_image_get_width(p.image), h = pixman_image_get_height(p.image);
    const int stride = pixman_image_get_stride(p.image) / 4;
    const auto* px = reinterpret_cast<const std::uint32_t*>(pixman_image_get_data(p.image));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t v = px[static_cast<std::size_t>(y) * stride + x];
        const std::uint32_t a = v >> 24;
        if (((v >> 16) & 0xFF) != a || ((v >> 8) & 0xFF) != a || (v & 0xFF) != a) return false;
      }
  }
  std::vector<pixman_image_t*> alphas;
  for (const Copy::Part& p : c.parts) {
    const int w = pixman_image_get_width(p.image), h = pixman_image_get_height(p.image);
    pixman_image_t* a = new_image(PIXMAN_a8, w, h);
    if (!a) {
      for (pixman_image_t* made : alphas) pixman_image_unref(made);
      return false;
    }
    pixman_image_composite32(PIXMAN_OP_SRC, p.image, nullptr, a, 0, 0, 0, 0, 0, 0, w, h);
    alphas.push_back(a);
  }
  for (std::size_t i = 0; i < c.parts.size(); ++i) {
    pixman_image_unref(c.parts[i].image);
    c.parts[i].image = alphas[i];
  }
  c.alpha_only = true;
  return true;
}

void Compositor::fit_scratch() {
  if (frame_ % kScratchFrames != 0) return;
  for (int slot = 0; slot < 2; ++slot) {
    std::vector<std::uint32_t>& buf = scratch_[slot];
    const std::size_t need = scratch_need_[slot];
    scratch_need_[slot] = 0;
    if (buf.size() > 2 * need) std::vector<std::uint32_t>(need).swap(buf);
  }
}

pixman_image_t* Compositor::scratch(int slot, int w, int h, bool clear) {
  // Pixels drawn and dropped within one item reuse two buffers instead of fresh
  // allocations, which would fault in new pages every frame.
  std::vector<std::uint32_t>& buf = scratch_[slot];
  const std::size_t n = static_cast<std::size_t>(w) * h;
  scratch_need_[slot] = std::max(scratch_need_[slot], n);
  if (buf.size() < n) buf.resize(n);
  if (clear) std::fill(buf.begin(), buf.begin() + static_cast<long>(n), 0u);
  return pixman_image_create_bits_no_clear(PIXMAN_a8r8g8b8, w, h, buf.data(), w * 4);
}

pixman_image_t* Compositor::resample(const Rec& rec, pixman_image_t* src, const pixman_box32_t& clip) {
  const int w = clip.x2 - clip.x1, h = clip.y2 - clip.y1;
  Mapping m(rec.q, pixman_image_get_width(src), pixman_image_get_height(src));
  if (!m.ok) return nullptr;
  const bool aligned = axis_aligned(rec.q);
  pixman_image_t* out = scratch(0, w, h, !aligned);
  if (!out) return nullptr;
  pixman_image_t* mask = aligned ? nullptr : quad_mask(rec.q, clip.x1, clip.y1, w, h);
  pixman_transform_t t = m.transform(clip.x1, clip.y1);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, m.one_to_one() ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, src, mask, out, 0, 0, 0, 0, 0, 0, w, h);
  pixman_image_set_transform(src, nullptr);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
  if (mask) pixman_image_unref(mask);
  return out;
}

void Compositor::composite_tinted(pixman_image_t* pixels, int px, int py, const pixman_box32_t& clip,
                                  std::uint32_t color) {
  const int w = clip.x2 - clip.x1, h = clip.y2 - clip.y1;
  const std::uint32_t a = color >> 24;
  if ((color & 0x00FFFFFFu) == 0x00FFFFFFu) {
    // A white tint only fades: its alpha as a mask.
    pixman_image_t* mask = nullptr;
    if (a != 255) {
      pixman_color_t fade{0, 0, 0, static_cast<std::uint16_t>(a * 257)};
      mask = pixman_image_create_solid_fill(&fade);
    }
    pixman_image_composite32(PIXMAN_OP_OVER, pixels, mask, target_, clip.x1 - px, clip.y1 - py, 0, 0, clip.x1, clip.y1,
                             w, h);
    if (mask) pixman_image_unref(mask);
    return;
  }
  // A colour multiplies each channel: applied to a scratch copy, then blended; only
  // over the parts of the damage the item reaches.
  pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  pixman_color_t tint = premultiplied(color);
  pixman_image_t* one = pixman_image_create_solid_fill(&white);
  pixman_image_t* by = pixman_image_create_solid_fill(&tint);
  pixman_image_set_component_alpha(by, 1);
  int n = 0;
  const pixman_box32_t* rects = pixman_region32_rectangles(painting_, &n);
  for (int i = 0; i < n; ++i) {
    const pixman_box32_t box = intersect(rects[i], clip);
    if (empty(box)) continue;
    for (int y = box.y1; y < box.y2; y += kStripRows) {
      const pixman_box32_t r{box.x1, y, box.x2, std::min(box.y2, y + kStripRows)};
      const int rw = r.x2 - r.x1, rh = r.y2 - r.y1;
      pixman_image_t* tinted = scratch(1, rw, rh, false);
      if (!tinted) break;
      pixman_image_composite32(PIXMAN_OP_SRC, pixels, nullptr, tinted, r.x1 - px, r.y1 - py, 0, 0, 0, 0, rw, rh);
      pixman_image_composite32(PIXMAN_OP_IN_REVERSE, one, by, tinted, 0, 0, 0, 0, 0, 0, rw, rh);
      pixman_image_composite32(PIXMAN_OP_OVER, tinted, nullptr, target_, 0, 0, 0, 0, r.x1, r.y1, rw, rh);
      pixman_image_unref(tinted);
    }
  }
  pixman_image_unref(by);
  pixman_image_unref(one);
}

pixman_image_t* Compositor::tinted_source(const Rec& rec, pixman_image_t* src) {
  // One coloured copy of a picture for each colour of it moving on screen: several
  // items of one picture in their own colours (buttons sliding in) each keep theirs.
  const std::uint32_t rgb = rec.color & 0x00FFFFFFu;
  const int w = pixman_image_get_width(src), h = pixman_image_get_height(src);
  std::size_t bytes = 0;
  for (Tinted& t : tinted_) {
    if (t.id == rec.id && t.rgb == rgb && t.src == src && pixman_image_get_width(t.image) == w &&
        pixman_image_get_height(t.image) == h) {
      t.frame = frame_;
      return t.image;
    }
    bytes += static_cast<std::size_t>(pixman_image_get_stride(t.image)) * pixman_image_get_height(t.image);
  }
  // Never one bigger than the budget either: the picture fifteen's dark slot, a tile of a
  // 1024x1024 picture, kept its whole picture coloured (4 MiB) while it moved.
  if (bytes + static_cast<std::size_t>(w) * h * 4 > kTintedBudget) return nullptr;
  pixman_image_t* out = new_image(PIXMAN_a8r8g8b8, w, h);
  if (!out) return nullptr;
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, out, 0, 0, 0, 0, 0, 0, w, h);
  multiply(out, rgb);
  tinted_.push_back({out, rec.id, rgb, src, frame_});
  return out;
}

std::size_t Compositor::tinted_bytes() const {
  std::size_t n = 0;
  for (const Tinted& t : tinted_) n += static_cast<std::size_t>(pixman_image_get_stride(t.image)) * pixman_image_get_height(t.image);
  return n;
}

void Compositor::forget_tinted() {
  // Those not drawn in this frame or the last: their item stopped (it is then drawn from a
  // kept copy) or went.
  std::erase_if(tinted_, [this](const Tinted& t) {
    if (t.frame + 1 >= frame_) return false;
    pixman_image_unref(t.image);
    return true;
  });
}

void Compositor::draw_item(const Rec& rec, const pixman_box32_t& clip) {
  const int w = clip.x2 - clip.x1, h = clip.y2 - clip.y1;
  if (!rec.picture) {
    pixman_color_t c = premultiplied(rec.color);
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    pixman_image_t* mask = axis_aligned(rec.q) ? nullptr : quad_mask(rec.q, clip.x1, clip.y1, w, h);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, target_, 0, 0, 0, 0, clip.x1, clip.y1, w, h);
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(solid);
    return;
  }
  // A kept copy in the item's colour needs nothing of the picture itself, and only fades.
  const std::uint32_t rgb = rec.color & 0x00FFFFFFu;
  if (auto it = copies_.find(Key{rec.id, rec.q});
      it != copies_.end() && it->second.shows_in(rgb)) {
    draw_copy(it->second, clip, rec.color);
    return;
  }
  if (Copy* glide = glide_copy(rec, nullptr)) {
    draw_copy(*glide, clip, rec.color, rec.dx, rec.dy);
    return;
  }
  // A quad flattened to nothing shows nothing: its picture is not read for it (at a
  // size nothing could tell, that would be whole).
  const Mapping full(rec.q, rec.picture->width(), rec.picture->height());
  if (!full.ok) return;
  const int shrink = rec.picture->shrink_for(std::max(std::hypot(full.a, full.d), std::hypot(full.b, full.e)));
  pixman_image_t* src = rec.picture->image(shrink);
  if (!src) return;
  make_outline(rec, src);
  Mapping m(rec.q, pixman_image_get_width(src), pixman_image_get_height(src));
  if (!m.ok) return;
  bool rec_color_white = false;
  if (m.one_to_one() && axis_aligned(rec.q) && rgb == 0x00FFFFFFu) {
    // Texel (0, 0) sits at target pixel (-c, -f).
    composite_tinted(src, static_cast<int>(std::lround(-m.c)), static_cast<int>(std::lround(-m.f)), clip, rec.color);
    return;
  }
  if (Copy* copy = copy_for(rec, src)) {
    draw_copy(*copy, clip, rec.color);
    return;
  }
  if (Copy* glide = glide_copy(rec, src)) {
    draw_copy(*glide, clip, rec.color, rec.dx, rec.dy);
    return;
  }
  if (axis_aligned(rec.q) && (rec.color & 0x00FFFFFFu) != 0x00FFFFFFu)
    if (pixman_image_t* tinted = tinted_source(rec, src)) {
      // A moving coloured item: its picture coloured once, then drawn as a faded one.
      src = tinted;
      rec_color_white = true;
    }
  if (axis_aligned(rec.q) && (rec_color_white || (rec.color & 0x00FFFFFFu) == 0x00FFFFFFu)) {
    // A moving item only faded: filtered straight onto the target in one pass.
    pixman_transform_t t = m.transform(0, 0);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    composite_tinted(src, 0, 0, clip, rec.color | 0x00FFFFFFu);
    pixman_image_set_transform(src, nullptr);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    return;
  }
  for (int y = clip.y1; y < clip.y2; y += kStripRows) {
    const pixman_box32_t strip{clip.x1, y, clip.x2, std::min(clip.y2, y + kStripRows)};
    if (pixman_region32_contains_rectangle(painting_, &strip) == PIXMAN_REGION_OUT) continue;
    pixman_image_t* part = resample(rec, src, strip);
    if (!part) return;
    composite_tinted(part, strip.x1, strip.y1, strip, rec.color);
    pixman_image_unref(part);
  }
}

}  // namespace engine::cpu
