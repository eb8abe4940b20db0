#pragma once
// Drawing without a graphics card: the frame's quads composited on the CPU into a
// 32-bit pixel buffer, redrawing only where the picture changed since the last frame.
//
// Pictures are kept with premultiplied alpha (0xAARRGGBB). Quads are sampled with
// bilinear filtering (nearest when a quad shows its texels one to one), tinted by the
// item's colour and blended over what lies below, as the card would do it.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"

namespace engine::soft {

struct IRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // end exclusive
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
  IRect unite(const IRect& o) const;
  IRect intersect(const IRect& o) const;
  bool overlaps(const IRect& o) const { return !intersect(o).empty(); }
};

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // premultiplied 0xAARRGGBB, rows top to bottom
  bool opaque = false;            // every alpha is 255
  // Turns straight-alpha 0xAARRGGBB pixels into premultiplied ones and sets `opaque`.
  void premultiply();
};

// Decodes a picture into `img`, averaging blocks of shrink x shrink pixels (1: as is).
using Decoder = std::function<bool(Image& img, int shrink)>;

// A texture of the software path. The picture is decoded the first time it is drawn,
// so loading a scene only reads picture headers. A big picture shown only much smaller
// than it is is kept at a fraction of its size, as a card keeps smaller levels.
class SoftTexture {
 public:
  SoftTexture(int w, int h, Decoder decode);
  explicit SoftTexture(Image image);
  // The pixels, or none when decoding failed (reported once by the decoder). `shrink`
  // is how much smaller than the picture the pixels may be (a power of two); pixels
  // kept smaller than asked for are decoded again.
  const Image* image(int shrink = 1);
  // How much smaller than the picture a use showing `texels_per_pixel` may be.
  int shrink_for(double texels_per_pixel) const;
  // Whether every pixel is opaque; false while not known (before the first decode).
  bool opaque() const { return opaque_ == 1; }
  // Frees the decoded pixels of a picture that can be decoded again; true if freed.
  bool release();
  bool decoded() const { return ready_; }
  std::size_t bytes() const { return static_cast<std::size_t>(w_) * h_ * 4; }
  std::uint64_t id() const { return id_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // Kept by the compositor: frames in a row every copy on screen had a resampled copy.
  int idle_frames = 0;
  std::uint64_t seen_frame = 0, counted_frame = 0;
  bool all_cached = false;

 private:
  std::uint64_t id_;
  int w_, h_;
  Decoder decode_;
  Image image_;
  int shrink_ = 1;  // of the pixels held
  bool ready_ = false, failed_ = false;
  int opaque_ = -1;  // unknown until first decoded
};

// Where to draw: 32-bit pixels (0x..RRGGBB, the top byte is left opaque).
struct Target {
  std::uint32_t* px = nullptr;
  int pitch = 0;  // pixels per row
  int w = 0, h = 0;
};

class Compositor {
 public:
  // Brings `target` from the last drawn list to `list`. Texture handles in the list
  // must be SoftTexture. `view` is the part of the target the game draws in; the rest
  // is black. With `full`, or when the target changed size, everything is redrawn.
  // Returns the rectangles that changed on the target.
  const std::vector<IRect>& draw(const Target& target, const DrawList& list, IRect view, bool full);
  // The pixels drawn in changed rectangles by the last draw (for figures).
  long long last_area() const { return last_area_; }
  // Bytes of resampled copies kept for redrawing.
  std::size_t cached_bytes() const { return cache_bytes_; }

 private:
  struct Rec {
    std::uint64_t tex = 0;  // 0: flat quad
    SoftTexture* texture = nullptr;  // valid while the list drawn is alive
    std::array<Vertex, 4> q{};
    std::uint32_t color = 0;  // 0xAARRGGBB, 8 bits each
    IRect box;
    bool same(const Rec& o) const;
  };
  struct Cached {
    Image img;                      // the item resampled to window pixels, untinted
    std::vector<std::int32_t> spans;  // per row: first and end column holding any alpha
    IRect box;
    // Rectangles together holding every pixel with any alpha (window pixels); empty
    // when the box itself is as good.
    std::vector<IRect> cover;
    bool built = false;
    std::uint64_t frame = 0;
  };
  struct Key {
    std::uint64_t tex;
    std::array<Vertex, 4> q;
    bool operator==(const Key& o) const;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };

  void add_dirty(IRect r);
  // Redraws `r`; no item below index `k` changed inside it.
  void draw_region(const Target& t, const IRect& r, std::uint32_t clear, std::size_t k);
  void draw_item(const Target& t, const Rec& rec, const IRect& clip, Cached* cache);
  Cached* cache_for(const Rec& rec);
  void drop_cached_not_in(const std::vector<Rec>& items);
  // Where an item drawn from a resampled copy shows anything, for a change of colour only.
  const std::vector<IRect>* cover_of(const Rec& rec) const;

  // The picture of a region made by the items below index k, kept while those stay.
  struct Snap {
    IRect rect;
    std::size_t k = 0;
    std::vector<std::uint32_t> px;
  };
  struct Change {
    IRect box;
    std::size_t index;  // lowest list index the change may concern
  };

  std::vector<Rec> shown_, next_;
  std::vector<Change> changes_;
  std::vector<Snap> snaps_;
  std::size_t snap_bytes_ = 0;
  std::vector<IRect> dirty_;
  std::uint32_t clear_ = 0;
  int tw_ = -1, th_ = -1;
  IRect view_;
  std::unordered_map<Key, Cached, KeyHash> cache_;
  std::size_t cache_bytes_ = 0;
  std::uint64_t frame_ = 0;
  long long last_area_ = 0;
};

}  // namespace engine::soft
