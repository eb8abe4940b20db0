#include "engine/backend/sdl/soft_canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::soft {
namespace {

// Resampled items kept for redrawing; beyond this, items are sampled afresh each time.
constexpr std::size_t kCacheBudget = 16u << 20;
// More changed rectangles than this are merged into fewer, larger ones.
constexpr std::size_t kMaxDirty = 24;
// Pixels kept from below animated items, so that the layers under them are not redrawn.
constexpr std::size_t kSnapBudget = 3u << 20;
// A region this big is redrawn when much changes at once, rarely the same way twice:
// nothing is kept from it.
constexpr std::size_t kSnapMaxBytes = 1u << 20;
// Decoded pictures at least this big are let go once drawn only from resampled copies
// for this many frames.
constexpr std::size_t kReleaseBytes = 256u << 10;
constexpr int kReleaseAfterFrames = 30;
// Pictures at least this big may be kept smaller while every use shows them smaller.
constexpr std::size_t kShrinkBytes = 1u << 20;
constexpr int kMaxShrink = 8;
// Items sampled afresh over at least this many pixels are shared out among the cores.
constexpr long long kWideArea = 256 * 1024;

std::atomic<std::uint64_t> next_texture_id{1};

// Scales all four 8-bit channels by k in 0..256.
inline std::uint32_t scale(std::uint32_t p, std::uint32_t k) {
  std::uint32_t rb = ((p & 0x00FF00FFu) * k >> 8) & 0x00FF00FFu;
  std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * k) & 0xFF00FF00u;
  return rb | ag;
}

// a + (b - a) * f / 256 on all four channels, f in 0..256.
inline std::uint32_t lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  std::uint32_t g = 256 - f;
  std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// Premultiplied `s` over `d`.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  std::uint32_t a = s >> 24;
  if (a == 255) return s;
  return s + scale(d, 256 - a);
}

// The tint as premultiplied factors: alpha, and red, green, blue times alpha.
struct Tint {
  std::uint32_t a, r, g, b;
  bool white;    // the colour only scales all channels alike
  bool identity; // plain white, fully opaque
  explicit Tint(std::uint32_t c) {
    a = c >> 24;
    auto pm = [&](std::uint32_t ch) { return (ch * a + 127) / 255; };
    r = pm((c >> 16) & 0xFF);
    g = pm((c >> 8) & 0xFF);
    b = pm(c & 0xFF);
    white = (c & 0x00FFFFFFu) == 0x00FFFFFFu;
    identity = white && a == 255;
  }
  std::uint32_t apply(std::uint32_t p) const {
    if (identity) return p;
    if (white) return scale(p, a + 1);
    std::uint32_t pa = ((p >> 24) * (a + 1)) >> 8;
    std::uint32_t pr = (((p >> 16) & 0xFF) * (r + 1)) >> 8;
    std::uint32_t pg = (((p >> 8) & 0xFF) * (g + 1)) >> 8;
    std::uint32_t pb = ((p & 0xFF) * (b + 1)) >> 8;
    return pa << 24 | pr << 16 | pg << 8 | pb;
  }
  std::uint32_t flat() const { return a << 24 | r << 16 | g << 8 | b; }
};

// dst = tint(src) over dst for a row of premultiplied pixels.
void composite_row(std::uint32_t* dst, const std::uint32_t* src, int n, const Tint& tint) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256);
  const auto fa = static_cast<short>(tint.a + 1), fr = static_cast<short>(tint.r + 1),
             fg = static_cast<short>(tint.g + 1), fb = static_cast<short>(tint.b + 1);
  const __m128i f = _mm_set_epi16(fa, fr, fg, fb, fa, fr, fg, fb);
  auto half = [&](__m128i s, __m128i d) {
    if (!tint.identity) s = _mm_srli_epi16(_mm_mullo_epi16(s, f), 8);
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    d = _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(k256, a)), 8);
    return _mm_add_epi16(s, d);
  };
  const __m128i alpha_mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Clear texels leave the pixels as they are; opaque ones untinted replace them.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
    if (tint.identity && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha_mask), alpha_mask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
      continue;
    }
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i)
    if (src[i]) dst[i] = over(tint.apply(src[i]), dst[i]);
}

std::uint32_t pack(const Color& c) {
  auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// Rows and per-row column spans of pixels whose centres lie inside a convex quad.
struct Shape {
  std::array<Vertex, 4> v;
  float sign = 0;
  bool axis_aligned = false;
  float minx = 0, maxx = 0, miny = 0, maxy = 0;

  explicit Shape(const std::array<Vertex, 4>& q) : v(q) {
    float area = 0;
    for (int i = 0; i < 4; ++i) {
      const Vertex& a = v[i];
      const Vertex& b = v[(i + 1) % 4];
      area += a.x * b.y - b.x * a.y;
    }
    sign = area > 0 ? 1.0f : area < 0 ? -1.0f : 0.0f;
    minx = std::min({v[0].x, v[1].x, v[2].x, v[3].x});
    maxx = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
    miny = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
    maxy = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
    axis_aligned = (v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x) ||
                   (v[0].x == v[1].x && v[1].y == v[2].y && v[2].x == v[3].x && v[3].y == v[0].y);
  }
  bool empty() const { return sign == 0; }
  int row_begin() const { return static_cast<int>(std::ceil(miny - 0.5f)); }
  int row_end() const { return static_cast<int>(std::ceil(maxy - 0.5f)); }
  // Columns [x0, x1) of row y; x0 >= x1 when the row misses the quad.
  void span(int y, int& x0, int& x1) const {
    if (axis_aligned) {
      x0 = static_cast<int>(std::ceil(minx - 0.5f));
      x1 = static_cast<int>(std::ceil(maxx - 0.5f));
      return;
    }
    float yc = static_cast<float>(y) + 0.5f;
    float lo = minx, hi = maxx;
    for (int i = 0; i < 4; ++i) {
      const Vertex& a = v[i];
      const Vertex& b = v[(i + 1) % 4];
      // Inside when sign * cross(b - a, p - a) >= 0, i.e. ka * px + kc >= 0.
      float ka = -(b.y - a.y) * sign;
      float kc = ((b.x - a.x) * (yc - a.y) + (b.y - a.y) * a.x) * sign;
      if (ka > 0)
        lo = std::max(lo, -kc / ka);
      else if (ka < 0)
        hi = std::min(hi, -kc / ka);
      else if (kc < 0)
        hi = lo - 1;
    }
    if (hi <= lo) {
      x0 = x1 = 0;
      return;
    }
    x0 = static_cast<int>(std::ceil(lo - 0.5f));
    x1 = static_cast<int>(std::ceil(hi - 0.5f));
  }
};

// Window pixel -> texel coordinates (texel centres at whole numbers), affine.
struct Mapping {
  double ax = 0, bx = 0, cx = 0, ay = 0, by = 0, cy = 0;
  bool ok = false;
  Mapping(const std::array<Vertex, 4>& q, int w, int h) {
    const Vertex &p0 = q[0], &p1 = q[1], &p3 = q[3];
    double e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p3.x - p0.x, e2y = p3.y - p0.y;
    double det = e1x * e2y - e1y * e2x;
    if (det == 0) return;
    // s, t: the point as p0 + s * e1 + t * e2.
    double sx = e2y / det, sy = -e2x / det, tx = -e1y / det, ty = e1x / det;
    double du1 = (p1.u - p0.u) * w, du3 = (p3.u - p0.u) * w, dv1 = (p1.v - p0.v) * h, dv3 = (p3.v - p0.v) * h;
    ax = du1 * sx + du3 * tx;
    bx = du1 * sy + du3 * ty;
    ay = dv1 * sx + dv3 * tx;
    by = dv1 * sy + dv3 * ty;
    // At a pixel's centre (x + 0.5, y + 0.5); texel i covers i..i+1, its centre is i + 0.5.
    cx = p0.u * w - 0.5 - ax * p0.x - bx * p0.y + 0.5 * (ax + bx);
    cy = p0.v * h - 0.5 - ay * p0.x - by * p0.y + 0.5 * (ay + by);
    ok = true;
  }
  // Texels shown one to one: no filtering needed.
  bool one_to_one() const {
    auto whole = [](double d) { return std::abs(d - std::round(d)) < 1.0 / 512; };
    return std::abs(ax - 1) < 1e-6 && std::abs(by - 1) < 1e-6 && std::abs(bx) < 1e-6 && std::abs(ay) < 1e-6 &&
           whole(cx) && whole(cy);
  }
};

inline std::uint32_t texel(const Image& img, int x, int y) {
  x = std::clamp(x, 0, img.w - 1);
  y = std::clamp(y, 0, img.h - 1);
  return img.px[static_cast<std::size_t>(y) * img.w + x];
}

// One filtered texel: a, b the upper pair, c, d the lower pair, weights in 0..255.
inline std::uint32_t bilinear(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t wx,
                              std::uint32_t wy) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Lanes 0-3 the upper row, 4-7 the lower: across first, then down, as lerp() does.
  __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                      _mm_cvtsi32_si128(static_cast<int>(c))), zero);
  __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(b)),
                                                       _mm_cvtsi32_si128(static_cast<int>(d))), zero);
  __m128i h = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(static_cast<short>(256 - wx))),
                                           _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(wx)))),
                             8);
  __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(h, _mm_set1_epi16(static_cast<short>(256 - wy))),
                                           _mm_mullo_epi16(_mm_srli_si128(h, 8), _mm_set1_epi16(static_cast<short>(wy)))),
                             8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, zero)));
#else
  return lerp(lerp(a, b, wx), lerp(c, d, wx), wy);
#endif
}

// Runs `put(x0, y, n, pixels)` for every row of the quad inside `clip`, with the n
// premultiplied colours of columns x0..x0+n-1.
template <class Put>
void sample_quad(const Shape& shape, const Image& img, const Mapping& m, const IRect& clip, Put&& put) {
  int y0 = std::max(shape.row_begin(), clip.y0), y1 = std::min(shape.row_end(), clip.y1);
  const bool nearest = m.one_to_one();
  static thread_local std::vector<std::uint32_t> buf;
  if (buf.size() < static_cast<std::size_t>(std::max(0, clip.x1 - clip.x0))) buf.resize(clip.x1 - clip.x0);
  std::uint32_t* out = buf.data();
  for (int y = y0; y < y1; ++y) {
    int x0, x1;
    shape.span(y, x0, x1);
    x0 = std::max(x0, clip.x0);
    x1 = std::min(x1, clip.x1);
    if (x0 >= x1) continue;
    const int n = x1 - x0;
    double fx = m.ax * x0 + m.bx * y + m.cx, fy = m.ay * x0 + m.by * y + m.cy;
    if (nearest) {
      int tx = static_cast<int>(std::lround(fx)), ty = static_cast<int>(std::lround(fy));
      if (ty >= 0 && ty < img.h && tx >= 0 && tx + n <= img.w) {
        put(x0, y, n, &img.px[static_cast<std::size_t>(ty) * img.w + tx]);
        continue;
      }
      for (int i = 0; i < n; ++i) out[i] = texel(img, tx + i, ty);
      put(x0, y, n, out);
      continue;
    }
    // 16.16 fixed point along the row.
    auto fixed = [](double d) { return static_cast<std::int64_t>(std::floor(d * 65536.0)); };
    std::int64_t u = fixed(fx), v = fixed(fy), du = fixed(m.ax), dv = fixed(m.ay);
    const int wmax = img.w - 1, hmax = img.h - 1;
    const std::uint32_t* px = img.px.data();
    if (dv == 0) {
      // The row keeps one height in the picture (no rotation): rows and weight once.
      int iy = static_cast<int>(v >> 16);
      auto wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
      const std::uint32_t* ra = px + static_cast<std::size_t>(std::clamp(iy, 0, hmax)) * img.w;
      const std::uint32_t* rb = px + static_cast<std::size_t>(std::clamp(iy + 1, 0, hmax)) * img.w;
      for (int i = 0; i < n; ++i, u += du) {
        int ix = static_cast<int>(u >> 16);
        auto wx = static_cast<std::uint32_t>((u >> 8) & 0xFF);
        int xa = std::clamp(ix, 0, wmax), xb = std::clamp(ix + 1, 0, wmax);
        std::uint32_t p0 = ra[xa], p1 = ra[xb], p2 = rb[xa], p3 = rb[xb];
        out[i] = (p0 | p1 | p2 | p3) ? bilinear(p0, p1, p2, p3, wx, wy) : 0;
      }
    } else {
      for (int i = 0; i < n; ++i, u += du, v += dv) {
        int ix = static_cast<int>(u >> 16), iy = static_cast<int>(v >> 16);
        auto wx = static_cast<std::uint32_t>((u >> 8) & 0xFF), wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
        int xa = std::clamp(ix, 0, wmax), xb = std::clamp(ix + 1, 0, wmax);
        const std::uint32_t* ra = px + static_cast<std::size_t>(std::clamp(iy, 0, hmax)) * img.w;
        const std::uint32_t* rb = px + static_cast<std::size_t>(std::clamp(iy + 1, 0, hmax)) * img.w;
        std::uint32_t p0 = ra[xa], p1 = ra[xb], p2 = rb[xa], p3 = rb[xb];
        out[i] = (p0 | p1 | p2 | p3) ? bilinear(p0, p1, p2, p3, wx, wy) : 0;
      }
    }
    put(x0, y, n, out);
  }
}

// sample_quad over a big area split into bands of rows sampled side by side; `put`
// must be safe to call from several threads for different rows.
template <class Put>
void sample_quad_wide(const Shape& shape, const Image& img, const Mapping& m, const IRect& clip, Put&& put) {
  const int y0 = std::max(shape.row_begin(), clip.y0), y1 = std::min(shape.row_end(), clip.y1);
  const long long area = static_cast<long long>(std::max(0, y1 - y0)) * std::max(0, clip.x1 - clip.x0);
  static const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
  const int bands = area >= kWideArea ? cores : 1;
  if (bands <= 1) {
    sample_quad(shape, img, m, clip, put);
    return;
  }
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(bands - 1));
  for (int b = 0; b < bands; ++b) {
    IRect part = clip;
    part.y0 = y0 + (y1 - y0) * b / bands;
    part.y1 = y0 + (y1 - y0) * (b + 1) / bands;
    if (b + 1 == bands) {
      sample_quad(shape, img, m, part, put);
    } else {
      try {
        helpers.emplace_back([&shape, &img, &m, part, &put] { sample_quad(shape, img, m, part, put); });
      } catch (const std::system_error&) {
        sample_quad(shape, img, m, part, put);  // no thread to be had: this one does it
      }
    }
  }
  for (std::thread& h : helpers) h.join();
}

IRect bounds(const std::array<Vertex, 4>& q) {
  Shape s(q);
  // Pixels whose centres may fall inside.
  return {static_cast<int>(std::floor(s.minx)), static_cast<int>(std::floor(s.miny)),
          static_cast<int>(std::ceil(s.maxx)), static_cast<int>(std::ceil(s.maxy))};
}

}  // namespace

IRect IRect::unite(const IRect& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

IRect IRect::intersect(const IRect& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void Image::premultiply() {
  opaque = true;
  for (std::uint32_t& p : px) {
    std::uint32_t a = p >> 24;
    if (a == 255) continue;
    opaque = false;
    auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    p = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
  }
}

SoftTexture::SoftTexture(int w, int h, Decoder decode)
    : id_(next_texture_id++), w_(w), h_(h), decode_(std::move(decode)) {}

SoftTexture::SoftTexture(Image image)
    : id_(next_texture_id++), w_(image.w), h_(image.h), image_(std::move(image)), ready_(true) {}

int SoftTexture::shrink_for(double texels_per_pixel) const {
  // Only big pictures, and only when at least two of the kept pixels still fall on
  // each window pixel, so that filtering looks as it does from the whole picture.
  if (!decode_ || bytes() < kShrinkBytes) return 1;
  int s = 1;
  while (s < kMaxShrink && texels_per_pixel >= 4.0 * s && w_ / (2 * s) >= 8 && h_ / (2 * s) >= 8) s *= 2;
  return s;
}

const Image* SoftTexture::image(int shrink) {
  if (ready_ && shrink < shrink_ && decode_) release();  // more detail needed now
  if (!ready_ && !failed_) {
    if (decode_ && decode_(image_, shrink) && image_.w > 0 && image_.h > 0 &&
        image_.px.size() == static_cast<std::size_t>(image_.w) * image_.h) {
      ready_ = true;
      shrink_ = shrink;
      opaque_ = image_.opaque ? 1 : 0;
    } else {
      failed_ = true;
      decode_ = nullptr;
      image_ = Image{};
    }
  }
  return ready_ ? &image_ : nullptr;
}

bool SoftTexture::release() {
  if (!ready_ || !decode_) return false;
  image_ = Image{};
  ready_ = false;
  return true;
}

bool Compositor::Rec::same(const Rec& o) const {
  if (tex != o.tex || color != o.color) return false;
  for (int k = 0; k < 4; ++k)
    if (q[k].x != o.q[k].x || q[k].y != o.q[k].y || q[k].u != o.q[k].u || q[k].v != o.q[k].v) return false;
  return true;
}

bool Compositor::Key::operator==(const Key& o) const {
  if (tex != o.tex) return false;
  for (int k = 0; k < 4; ++k)
    if (q[k].x != o.q[k].x || q[k].y != o.q[k].y || q[k].u != o.q[k].u || q[k].v != o.q[k].v) return false;
  return true;
}

std::size_t Compositor::KeyHash::operator()(const Key& k) const {
  std::size_t h = std::hash<std::uint64_t>()(k.tex);
  for (const Vertex& v : k.q)
    for (float f : {v.x, v.y, v.u, v.v}) {
      std::uint32_t bits;
      std::memcpy(&bits, &f, sizeof bits);
      h = h * 1000003u ^ bits;
    }
  return h;
}

namespace {
// The two rectangles whose join wastes the least area (at least two are given).
std::pair<std::size_t, std::size_t> cheapest_pair(const std::vector<IRect>& rects) {
  std::size_t bi = 0, bj = 1;
  long long best = -1;
  for (std::size_t i = 0; i < rects.size(); ++i)
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      long long grow = rects[i].unite(rects[j]).area() - rects[i].area() - rects[j].area();
      if (best < 0 || grow < best) best = grow, bi = i, bj = j;
    }
  return {bi, bj};
}
}  // namespace

void Compositor::add_dirty(IRect r) {
  r = r.intersect(view_);
  if (r.empty()) return;
  // The rectangles never overlap. One that together with another wastes little is
  // joined with it; of one that overlaps another, only the parts outside it are added.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < dirty_.size(); ++i) {
      const IRect d = dirty_[i];
      IRect u = r.unite(d);
      IRect both = r.intersect(d);
      if (both.area() == r.area()) return;  // already inside
      // Joined ones stay apart from all the others, so that the list never overlaps.
      auto alone = [&] {
        for (std::size_t j = 0; j < dirty_.size(); ++j)
          if (j != i && dirty_[j].overlaps(u)) return false;
        return true;
      };
      if (u.area() <= r.area() + d.area() - both.area() + 4096 && alone()) {
        r = u;
        dirty_.erase(dirty_.begin() + static_cast<long>(i));
        joined = true;
        break;
      }
      if (!both.empty()) {
        if (d.y0 > r.y0) add_dirty({r.x0, r.y0, r.x1, d.y0});
        if (d.y1 < r.y1) add_dirty({r.x0, d.y1, r.x1, r.y1});
        if (d.x0 > r.x0) add_dirty({r.x0, both.y0, d.x0, both.y1});
        if (d.x1 < r.x1) add_dirty({d.x1, both.y0, r.x1, both.y1});
        return;
      }
    }
  }
  dirty_.push_back(r);
  while (dirty_.size() > kMaxDirty) {
    auto [bi, bj] = cheapest_pair(dirty_);
    IRect u = dirty_[bi].unite(dirty_[bj]);
    dirty_.erase(dirty_.begin() + static_cast<long>(bj));
    dirty_.erase(dirty_.begin() + static_cast<long>(bi));
    // The joined one swallows all it overlaps, so that the count only goes down.
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = 0; i < dirty_.size(); ++i)
        if (dirty_[i].overlaps(u)) {
          u = u.unite(dirty_[i]);
          dirty_.erase(dirty_.begin() + static_cast<long>(i));
          grew = true;
          break;
        }
    }
    dirty_.push_back(u);
  }
}

const std::vector<IRect>& Compositor::draw(const Target& t, const DrawList& list, IRect view, bool full) {
  ++frame_;
  dirty_.clear();
  next_.clear();
  next_.reserve(list.items.size());
  for (const DrawItem& item : list.items) {
    Rec r;
    if (item.texture) {
      auto* st = static_cast<SoftTexture*>(item.texture->native.get());
      if (!st) continue;  // a texture that failed to load draws nothing
      r.tex = st->id();
      r.texture = st;
    }
    r.q = item.quad;
    r.color = pack(item.color);
    r.box = bounds(item.quad);
    next_.push_back(r);
  }
  drop_cached_not_in(next_);
  changes_.clear();
  std::uint32_t clear = pack(list.clear_color) | 0xFF000000u;
  if (t.w != tw_ || t.h != th_ || clear != clear_ || view.x0 != view_.x0 || view.x1 != view_.x1 ||
      view.y0 != view_.y0 || view.y1 != view_.y1)
    full = true;
  view_ = view;
  tw_ = t.w;
  th_ = t.h;
  clear_ = clear;

  if (full) {
    // The bars beside the game's area.
    for (int y = 0; y < t.h; ++y) {
      std::uint32_t* row = t.px + static_cast<std::size_t>(y) * t.pitch;
      for (int x = 0; x < t.w; ++x)
        if (x < view.x0 || x >= view.x1 || y < view.y0 || y >= view.y1) row[x] = 0xFF000000u;
    }
    dirty_.push_back({0, 0, t.w, t.h});
  } else {
    // Items alike at the start and at the end of both lists are left alone; what
    // differs in between is redrawn where it was and where it is now.
    std::size_t n = std::min(shown_.size(), next_.size()), p = 0, s = 0;
    while (p < n && shown_[p].same(next_[p])) ++p;
    while (s < n - p && shown_[shown_.size() - 1 - s].same(next_[next_.size() - 1 - s])) ++s;
    std::size_t old_end = shown_.size() - s, new_end = next_.size() - s;
    auto changed = [&](const IRect& box, std::size_t index) {
      IRect b = box.intersect(view_);
      if (b.empty()) return;
      changes_.push_back({b, index});
      add_dirty(b);
    };
    if (old_end == new_end) {
      for (std::size_t i = p; i < new_end; ++i) {
        const Rec& was = shown_[i];
        const Rec& now = next_[i];
        if (was.same(now)) continue;
        if (was.tex == now.tex && Key{was.tex, was.q} == Key{now.tex, now.q}) {
          // Only the colour changed: invisible before and after is no change, and a
          // resampled item changes only where it has any alpha.
          if ((was.color >> 24) == 0 && (now.color >> 24) == 0) continue;
          if (const std::vector<IRect>* cover = cover_of(now)) {
            for (const IRect& c : *cover) changed(c, i);
            continue;
          }
        }
        changed(was.box, i);
        changed(now.box, i);
      }
    } else {
      for (std::size_t i = p; i < old_end; ++i) changed(shown_[i].box, p);
      for (std::size_t i = p; i < new_end; ++i) changed(next_[i].box, p);
      // Items past the change moved in the list: layers kept below them no longer line up.
      std::erase_if(snaps_, [&](const Snap& sn) { return sn.k > p; });
    }
    // A kept layer stays good while nothing beneath its top changes inside it.
    std::erase_if(snaps_, [&](const Snap& sn) {
      for (const Change& c : changes_)
        if (c.index < sn.k && c.box.overlaps(sn.rect)) return true;
      return false;
    });
  }
  std::swap(shown_, next_);
  if (full) snaps_.clear();
  snap_bytes_ = 0;
  for (const Snap& sn : snaps_) snap_bytes_ += sn.px.size() * 4;
  last_area_ = 0;
  if (full) {
    draw_region(t, view_, clear, shown_.size());
    last_area_ = view_.area();
  } else {
    for (const IRect& r : dirty_) {
      std::size_t k = shown_.size();
      for (const Change& c : changes_)
        if (c.box.overlaps(r)) k = std::min(k, c.index);
      draw_region(t, r, clear, k);
      last_area_ += r.area();
    }
  }
  // Resampled items no longer on screen are dropped.
  for (const Rec& r : shown_) {
    if (!r.texture) continue;
    const Cached* c = cache_for(r);  // marks the items kept
    SoftTexture* st = r.texture;
    if (st->seen_frame != frame_) {
      st->seen_frame = frame_;
      st->all_cached = true;
    }
    if (!c || !c->built) st->all_cached = false;
  }
  // A big picture whose every copy on screen is resampled needs its own pixels only
  // when something about it changes; it is decoded again then.
  for (const Rec& r : shown_) {
    SoftTexture* st = r.texture;
    if (!st || st->counted_frame == frame_) continue;
    st->counted_frame = frame_;  // once per texture
    st->idle_frames = st->all_cached ? st->idle_frames + 1 : 0;
    if (st->idle_frames >= kReleaseAfterFrames && st->bytes() >= kReleaseBytes && st->decoded()) st->release();
  }
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.frame != frame_) {
      cache_bytes_ -= it->second.img.px.size() * sizeof(std::uint32_t);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
  return dirty_;
}

void Compositor::drop_cached_not_in(const std::vector<Rec>& items) {
  // Before anything new is decoded: after a scene load the old scene's resampled copies would
  // otherwise stay until the end of the frame, on top of the new scene's pictures.
  std::unordered_set<Key, KeyHash> wanted;
  wanted.reserve(items.size());
  for (const Rec& r : items)
    if (r.texture) wanted.insert(Key{r.tex, r.q});
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (!wanted.count(it->first)) {
      cache_bytes_ -= it->second.img.px.size() * sizeof(std::uint32_t);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

const std::vector<IRect>* Compositor::cover_of(const Rec& rec) const {
  if (!rec.texture) return nullptr;
  auto it = cache_.find(Key{rec.tex, rec.q});
  if (it == cache_.end() || !it->second.built || it->second.cover.empty()) return nullptr;
  return &it->second.cover;
}

Compositor::Cached* Compositor::cache_for(const Rec& rec) {
  auto [it, fresh] = cache_.try_emplace(Key{rec.tex, rec.q});
  Cached& c = it->second;
  if (fresh) c.frame = frame_;
  // An item is resampled once it has stayed in place for a frame; moving items are
  // sampled directly.
  bool stayed = !fresh && c.frame < frame_;
  if (c.frame < frame_ - 1) stayed = false;
  c.frame = frame_;
  if (c.built) return &c;
  if (!stayed) return nullptr;
  return &c;
}

namespace {
void blit_cached_rows(const Target& t, const Image& ci, const std::vector<std::int32_t>& spans, const IRect& box,
                      const IRect& clip, const Tint& tint) {
  IRect r = clip.intersect(box);
  for (int y = r.y0; y < r.y1; ++y) {
    int cy = y - box.y0;
    int x0 = std::max(r.x0, box.x0 + spans[2 * cy]);
    int x1 = std::min(r.x1, box.x0 + spans[2 * cy + 1]);
    if (x0 >= x1) continue;
    const std::uint32_t* src = &ci.px[static_cast<std::size_t>(cy) * ci.w + (x0 - box.x0)];
    std::uint32_t* dst = t.px + static_cast<std::size_t>(y) * t.pitch + x0;
    int n = x1 - x0;
    if (tint.identity && ci.opaque)
      std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
    else
      composite_row(dst, src, n, tint);
  }
}
// Tiles of a resampled copy holding any alpha, joined into a few rectangles; none
// when they would not spare much of the box.
std::vector<IRect> coverage(const Image& ci, const IRect& box) {
  constexpr int kTile = 16;
  constexpr std::size_t kMaxRects = 8;
  const int tw = (ci.w + kTile - 1) / kTile, th = (ci.h + kTile - 1) / kTile;
  std::vector<unsigned char> used(static_cast<std::size_t>(tw) * th, 0);
  for (int y = 0; y < ci.h; ++y) {
    const std::uint32_t* row = &ci.px[static_cast<std::size_t>(y) * ci.w];
    unsigned char* u = &used[static_cast<std::size_t>(y / kTile) * tw];
    for (int x = 0; x < ci.w; ++x)
      if (row[x]) u[x / kTile] = 1;
  }
  // Runs of used tiles per band of tile rows, joined down while they line up.
  std::vector<IRect> runs, done;
  for (int ty = 0; ty < th; ++ty) {
    std::vector<IRect> band;
    for (int tx = 0; tx < tw;) {
      if (!used[static_cast<std::size_t>(ty) * tw + tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < tw && used[static_cast<std::size_t>(ty) * tw + end]) ++end;
      band.push_back({tx, ty, end, ty + 1});
      tx = end;
    }
    for (IRect& b : band)
      for (auto it = runs.begin(); it != runs.end(); ++it)
        if (it->x0 == b.x0 && it->x1 == b.x1) {
          b.y0 = it->y0;
          runs.erase(it);
          break;
        }
    for (const IRect& r : runs) done.push_back(r);
    runs = std::move(band);
  }
  for (const IRect& r : runs) done.push_back(r);
  // Too many: join the pairs that waste least until few are left.
  while (done.size() > kMaxRects) {
    auto [bi, bj] = cheapest_pair(done);
    done[bi] = done[bi].unite(done[bj]);
    done.erase(done.begin() + static_cast<long>(bj));
  }
  long long area = 0;
  for (IRect& r : done) {
    r = IRect{box.x0 + r.x0 * kTile, box.y0 + r.y0 * kTile, box.x0 + r.x1 * kTile, box.y0 + r.y1 * kTile}.intersect(box);
    area += r.area();
  }
  if (area * 4 > box.area() * 3) return {};
  if (done.empty()) done.push_back({box.x0, box.y0, box.x0, box.y0});  // nothing shows
  return done;
}

}  // namespace

void Compositor::draw_item(const Target& t, const Rec& rec, const IRect& clip, Cached* cache) {
  Tint tint(rec.color);
  if (tint.a == 0) return;
  Shape shape(rec.q);
  if (shape.empty()) return;
  if (!rec.texture) {
    const std::uint32_t src = tint.flat();
    int y0 = std::max(shape.row_begin(), clip.y0), y1 = std::min(shape.row_end(), clip.y1);
    for (int y = y0; y < y1; ++y) {
      int x0, x1;
      shape.span(y, x0, x1);
      x0 = std::max(x0, clip.x0);
      x1 = std::min(x1, clip.x1);
      if (x0 >= x1) continue;
      std::uint32_t* row = t.px + static_cast<std::size_t>(y) * t.pitch;
      if (tint.a == 255)
        std::fill(row + x0, row + x1, src);
      else
        for (int x = x0; x < x1; ++x) row[x] = over(src, row[x]);
    }
    return;
  }
  if (cache && cache->built) {
    blit_cached_rows(t, cache->img, cache->spans, cache->box, clip, tint);
    return;
  }
  int shrink = 1;
  if (rec.texture->bytes() >= kShrinkBytes) {
    // How many of the picture's texels one window pixel spans, along its longer side.
    Mapping full(rec.q, rec.texture->width(), rec.texture->height());
    if (full.ok)
      shrink = rec.texture->shrink_for(std::max(std::hypot(full.ax, full.ay), std::hypot(full.bx, full.by)));
  }
  const Image* img = rec.texture->image(shrink);
  if (!img) return;
  Mapping m(rec.q, img->w, img->h);
  if (!m.ok) return;
  if (cache && !cache->built && !m.one_to_one() && cache_bytes_ < kCacheBudget) {
    // Resample the whole item once, untinted, in window pixels.
    IRect box = rec.box.intersect(view_);
    if (!box.empty()) {
      cache->box = box;
      cache->img.w = box.x1 - box.x0;
      cache->img.h = box.y1 - box.y0;
      cache->img.px.assign(static_cast<std::size_t>(cache->img.w) * cache->img.h, 0);
      cache->spans.assign(static_cast<std::size_t>(cache->img.h) * 2, 0);
      Image& ci = cache->img;
      sample_quad_wide(shape, *img, m, box, [&](int x, int y, int n, const std::uint32_t* p) {
        std::memcpy(&ci.px[static_cast<std::size_t>(y - box.y0) * ci.w + (x - box.x0)], p,
                    static_cast<std::size_t>(n) * 4);
      });
      ci.opaque = std::all_of(ci.px.begin(), ci.px.end(), [](std::uint32_t p) { return (p >> 24) == 255; });
      for (int y = 0; y < ci.h; ++y) {
        const std::uint32_t* row = &ci.px[static_cast<std::size_t>(y) * ci.w];
        int a = 0, b = ci.w;
        while (a < b && row[a] == 0) ++a;
        while (b > a && row[b - 1] == 0) --b;
        cache->spans[2 * y] = a;
        cache->spans[2 * y + 1] = b;
      }
      cache->cover = coverage(ci, box);
      cache_bytes_ += ci.px.size() * sizeof(std::uint32_t);
      cache->built = true;
    }
  }
  if (cache && cache->built) {
    blit_cached_rows(t, cache->img, cache->spans, cache->box, clip, tint);
    return;
  }
  sample_quad_wide(shape, *img, m, clip, [&](int x, int y, int n, const std::uint32_t* p) {
    std::uint32_t* d = t.px + static_cast<std::size_t>(y) * t.pitch + x;
    if (tint.identity && img->opaque)
      std::memcpy(d, p, static_cast<std::size_t>(n) * 4);
    else
      composite_row(d, p, n, tint);
  });
}

void Compositor::draw_region(const Target& t, const IRect& r, std::uint32_t clear, std::size_t k) {
  // The topmost opaque item covering the whole region hides everything below it.
  std::size_t first = 0;
  bool covered = false;
  for (std::size_t i = shown_.size(); i-- > 0;) {
    const Rec& rec = shown_[i];
    if ((rec.color >> 24) != 255) continue;
    Shape s(rec.q);
    if (!s.axis_aligned || s.empty()) continue;
    if (!(r.x0 + 0.5f >= s.minx && r.x1 - 0.5f < s.maxx && r.y0 + 0.5f >= s.miny && r.y1 - 0.5f < s.maxy)) continue;
    if (rec.texture && !rec.texture->opaque()) continue;
    first = i;
    covered = true;
    break;
  }
  auto row = [&](int y) { return t.px + static_cast<std::size_t>(y) * t.pitch; };
  // What lies below the lowest changed item may be kept from an earlier frame.
  const Snap* below = nullptr;
  for (const Snap& sn : snaps_)
    if (sn.k <= k && sn.k > first && r.intersect(sn.rect).area() == r.area()) {
      below = &sn;
      break;
    }
  if (below) {
    const int w = below->rect.x1 - below->rect.x0;
    for (int y = r.y0; y < r.y1; ++y)
      std::memcpy(row(y) + r.x0,
                  &below->px[static_cast<std::size_t>(y - below->rect.y0) * w + (r.x0 - below->rect.x0)],
                  static_cast<std::size_t>(r.x1 - r.x0) * 4);
    first = below->k;
  } else if (!covered) {
    for (int y = r.y0; y < r.y1; ++y) std::fill(row(y) + r.x0, row(y) + r.x1, clear);
  }
  // Keep the layers below k when there are several of them not kept yet.
  std::size_t layers = 0;
  if (k < shown_.size())
    for (std::size_t i = first; i < k; ++i)
      if (shown_[i].box.overlaps(r) && (shown_[i].color >> 24) != 0) ++layers;
  std::size_t replaced = 0;
  for (const Snap& sn : snaps_)
    if (sn.rect.overlaps(r)) replaced += sn.px.size() * 4;
  bool keep = layers >= 2 && static_cast<std::size_t>(r.area()) * 4 <= kSnapMaxBytes && snap_bytes_ - replaced + static_cast<std::size_t>(r.area()) * 4 <= kSnapBudget;
  for (std::size_t i = first; i < shown_.size(); ++i) {
    if (keep && i == k) {
      std::erase_if(snaps_, [&](const Snap& sn) { return sn.rect.overlaps(r); });
      Snap sn;
      sn.rect = r;
      sn.k = k;
      const int w = r.x1 - r.x0;
      sn.px.resize(static_cast<std::size_t>(r.area()));
      for (int y = r.y0; y < r.y1; ++y)
        std::memcpy(&sn.px[static_cast<std::size_t>(y - r.y0) * w], row(y) + r.x0, static_cast<std::size_t>(w) * 4);
      snaps_.push_back(std::move(sn));
      snap_bytes_ = 0;
      for (const Snap& s2 : snaps_) snap_bytes_ += s2.px.size() * 4;
    }
    const Rec& rec = shown_[i];
    if (!rec.box.overlaps(r) || (rec.color >> 24) == 0) continue;
    draw_item(t, rec, r, rec.texture ? cache_for(rec) : nullptr);
  }
}

}  // namespace engine::soft
