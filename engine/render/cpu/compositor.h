#pragma once
// The CPU renderer's drawing: a frame's draw list composited with pixman into a 32-bit
// image, redrawing only where the picture changed since the last frame.
//
// Quads are sampled bilinearly (as they are one to one when they show their texels so),
// tinted by the item's colour and blended over what lies below, as the card does it.
#include <pixman.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/cpu/whole_pixel_moves.h"
#include "engine/render/draw_list.h"
#include "engine/render/placement.h"

namespace engine::cpu {

class CpuPicture;

class Compositor {
 public:
  Compositor();
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Brings `target` (x8r8g8b8 or a8r8g8b8) from the last list drawn to `list`, with the
  // list's pixels placed at the top-left of `view`; the rest of the target is black.
  // Textures in the list must hold CpuPicture handles. With `full`, or when the target,
  // the view or the clear colour changed, everything is redrawn. Returns the region of
  // the target that changed; it stays valid until the next call.
  const pixman_region32_t& draw(pixman_image_t* target, const DrawList& list, const ViewRect& view, bool full);
  // Bytes of the resampled copies kept for redrawing.
  std::size_t copy_bytes() const { return copy_bytes_; }
  // Bytes of the pictures kept coloured for moving items.
  std::size_t tinted_bytes() const;
  // Bytes of the buffers items are drawn through and dropped within a frame.
  std::size_t scratch_bytes() const { return (scratch_[0].capacity() + scratch_[1].capacity()) * sizeof(std::uint32_t); }

 private:
  struct Rec {
    CpuPicture* picture = nullptr;  // none: a flat quad; valid while the list drawn is alive
    std::uint64_t id = 0;
    std::array<Vertex, 4> q{};  // target pixels
    std::uint32_t color = 0;    // 0xAARRGGBB, straight alpha
    bool ready = true;          // its pixels have been read
    pixman_box32_t box{};       // the pixels it may touch
    int w = 0, h = 0;           // the picture's size in texels
    int slack = 0;              // texels its drawing may spread beyond those it shows
    // Moving in whole pixels: `q` is `from` moved by (dx, dy), for `steps` frames in a row.
    std::array<Vertex, 4> from{};
    int dx = 0, dy = 0, steps = 0;
    bool same(const Rec& o) const;
  };
  // Where a picture shows anything, in boxes of its texels (coarsely); kept while it is
  // on screen, so that an item moving or scaled changes only round what it shows.
  struct Outline {
    std::vector<pixman_box32_t> boxes;
    std::uint64_t frame = 0;  // last frame it was on screen
  };
  struct Key {
    std::uint64_t id;
    std::array<Vertex, 4> q;
    bool operator==(const Key& o) const;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  // An item resampled to target pixels in its colour (not its alpha), kept while it stays in
  // place. Only the parts where it shows anything are kept: a frame round the view or a ring
  // is mostly clear.
  struct Copy {
    struct Part {
      pixman_image_t* image;
      int x, y;  // its corner on the target
    };
    std::vector<Part> parts;
    bool made = false;  // a copy that shows nothing at all has no parts
    pixman_box32_t box{};
    std::uint32_t rgb = 0x00FFFFFFu;  // the colour it was multiplied by
    // White wherever it shows (text, rings, plain shapes): kept as alpha alone and coloured
    // where drawn, at a quarter of the bytes, and never made again for a new colour.
    bool alpha_only = false;
    // Where it shows anything (coarsely): all that a change of its colour alone touches.
    pixman_region32_t cover;
    // Where it is fully opaque (in whole tiles): drawn at full alpha, it hides what lies below.
    pixman_region32_t solid;
    Copy() {
      pixman_region32_init(&cover);
      pixman_region32_init(&solid);
    }
    ~Copy();
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;
    std::uint64_t frame = 0;   // last frame it was on screen
    std::uint64_t listed = 0;  // last frame about to be drawn that shows it
    std::size_t bytes() const;
    // Made, and drawn in colour `rgb` as it is (coloured already, or coloured where drawn).
    bool shows_in(std::uint32_t rgb) const { return made && (this->rgb == rgb || alpha_only); }
    void clear();
  };

  // A pixman region that frees itself.
  struct Region {
    pixman_region32_t r;
    Region() { pixman_region32_init(&r); }
    ~Region() { pixman_region32_fini(&r); }
    Region(Region&& o) noexcept : r(o.r) { pixman_region32_init(&o.r); }
    Region& operator=(Region&& o) noexcept {
      std::swap(r, o.r);
      return *this;
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    bool empty() const { return !pixman_region32_not_empty(&r); }
  };
  // What drawing an item touched or touches now, by its place in the list drawn.
  struct Change {
    std::size_t item;
    Region area;
  };
  // Pixels of the kept layer that hold the first `k` items of the list drawn.
  struct Kept {
    std::size_t k;
    Region region;
  };

  void changed(const pixman_box32_t& box, pixman_region32_t* into);
  // Adds the changes to the damage, less the pixels unchanged opaque items above them hide.
  void add_seen_changes();
  // What drawing the item may touch: its box, or round what it shows once that is known.
  void changed(const Rec& rec, pixman_region32_t* into);
  void make_outline(const Rec& rec, pixman_image_t* src);
  void forget_outlines();
  // Takes the changes out of the kept layer where they made it wrong.
  void invalidate_kept(std::size_t moved_from, std::size_t moved_end, std::ptrdiff_t shift);
  void drop_kept();
  // Items every pixel of the kept layer holds; 0 where some pixel holds none.
  std::size_t kept_floor() const;
  // Draws items [0, end) over `where` onto `dst` (the target or the kept layer), each pixel
  // from the depth the kept layer holds there. On the target, the pixels below this frame's
  // lowest change are copied into the kept layer on the way up.
  void paint(pixman_image_t* dst, const pixman_region32_t& where, std::size_t end);
  // Keeps the first k items over the whole view, where the layer holds fewer.
  void build_base(std::size_t k);
  void draw_item(const Rec& rec, const pixman_box32_t& clip);
  // The item's untinted pixels over `clip`, in the first scratch buffer placed at the clip's
  // corner; null when it shows nothing there.
  pixman_image_t* resample(const Rec& rec, pixman_image_t* src, const pixman_box32_t& clip);
  // Resamples the item over `box` into `c`, strip by strip, keeping the strips' parts that
  // show anything; false when it cannot be resampled.
  bool make_copy(const Rec& rec, pixman_image_t* src, const pixman_box32_t& box, Copy& c);
  // Draws a kept copy of an item in the item's colour, moved by (dx, dy).
  void draw_copy(const Copy& c, const pixman_box32_t& clip, std::uint32_t color, int dx = 0, int dy = 0);
  // Keeps a copy white wherever it shows as alpha alone; false when it is not so.
  static bool keep_alpha_only(Copy& c);
  // Gives a copy just made the item's colour `rgb`, or keeps it as alpha alone.
  static void colour(Copy& c, std::uint32_t rgb);
  pixman_image_t* scratch(int slot, int w, int h, bool clear);
  pixman_image_t* tinted_source(const Rec& rec, pixman_image_t* src);
  void composite_tinted(pixman_image_t* pixels, int px, int py, const pixman_box32_t& clip, std::uint32_t color);
  Copy* copy_for(const Rec& rec, pixman_image_t* src);
  // Makes `c` the item resampled over `box` in its colour and counts its bytes; false when
  // it cannot be made or is not worth it (a small picture drawn big).
  bool fill_copy(const Rec& rec, pixman_image_t* src, const pixman_box32_t& box, Copy& c);
  // The copy of an item moving in whole pixels, made where its move began and drawn moved
  // along; made from `src` when there is none yet and the move goes on. Null when the copy
  // does not cover the pixels the item touches now.
  Copy* glide_copy(const Rec& rec, pixman_image_t* src);
  void forget_glides();
  // Drops the copies of items the frame about to be drawn does not show, before it reads
  // any picture: a new scene's pictures never join the last one's copies.
  void drop_copies_not_shown();
  bool in_grace(const Copy& c) const;
  // Whether an item drawn into the kept layer keeps its copy and lets its picture go: a big
  // picture whose copy takes fewer bytes (a backdrop bigger than the view, say).
  static bool copy_instead(const Rec& rec, const Copy& c);
  void forget_unused();
  void drop_copies();
  template <class Pred>
  void erase_copies_if(Pred pred);

  pixman_image_t* target_ = nullptr;
  std::vector<Rec> shown_, next_;
  pixman_region32_t damage_;
  pixman_box32_t area_{};  // the view on the target
  int tw_ = -1, th_ = -1;
  ViewRect view_{-1, -1, -1, -1};
  std::uint32_t clear_ = 0;
  std::unordered_map<Key, Copy, KeyHash> copies_;
  // Copies of moving items, by where their move began; whole, though the view shows a part.
  std::unordered_map<Key, Copy, KeyHash> glides_;
  std::size_t copy_bytes_ = 0;  // of both
  WholePixelMoves moves_;
  std::uint64_t listing_ = 0;
  std::vector<std::uint64_t> shown_ids_;  // pictures of the list drawn, sorted
  // The kept layer: each pixel holds the items below the lowest one that last changed there (or, once one
  // change has held for a while, below it over the whole view), so that redrawing a
  // change starts from it.
  pixman_image_t* base_ = nullptr;
  pixman_box32_t base_area_{0, 0, 0, 0};  // the view it has pixels for
  std::vector<Kept> kept_;  // by k, apart from each other
  std::vector<Change> changes_;
  const pixman_region32_t* painting_ = nullptr;  // the pixels being drawn
  std::size_t last_lowest_ = 0;  // the lowest item changed in the last frame
  int steady_ = 0;               // frames in a row it stayed so
  bool building_base_ = false;
  std::uint64_t frame_ = 0;
  std::vector<std::uint32_t> scratch_[2];
  std::size_t scratch_need_[2] = {0, 0};  // the most each was asked for lately, in pixels
  void fit_scratch();
  // Pictures coloured for moving items, kept while one of them is drawn each frame.
  struct Tinted {
    pixman_image_t* image = nullptr;
    std::uint64_t id = 0;
    std::uint32_t rgb = 0;
    pixman_image_t* src = nullptr;
    std::uint64_t frame = 0;  // last drawn
  };
  std::vector<Tinted> tinted_;
  std::unordered_map<std::uint64_t, Outline> outlines_;  // by picture
  std::vector<pixman_box32_t> outline_boxes_;
  void forget_tinted();
};

}  // namespace engine::cpu
