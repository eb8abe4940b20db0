#pragma once
// Small value types shared by the whole runtime: vectors, colours, rectangles.
#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }

// Moves `from` towards `to` by at most `max_step`, never passing it.
inline Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  Vec3 d = to - from;
  float len = d.length();
  if (len <= max_step || len == 0.0f) return to;
  return from + d * (max_step / len);
}
inline Vec2 move_towards(Vec2 from, Vec2 to, float max_step) {
  Vec3 r = move_towards(Vec3(from), Vec3(to), max_step);
  return {r.x, r.y};
}
inline float move_towards(float from, float to, float max_step) {
  if (std::fabs(to - from) <= max_step) return to;
  return from + (to > from ? max_step : -max_step);
}

// Equality within a relative tolerance of one millionth (with a tiny absolute floor).
inline bool approximately(float a, float b) {
  float scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::max(1e-6f * scale, 1.1754944e-38f * 8.0f);
}

inline float lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A colour keeps whatever the game stores, alpha included; only drawing clamps.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  Color clamped() const { return {clamp01(r), clamp01(g), clamp01(b), clamp01(a)}; }
  constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
};

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color clear{0, 0, 0, 0};
inline constexpr Color navy{0.04f, 0.07f, 0.18f, 1};
inline constexpr Color cyan{0, 0.91f, 1, 1};
}  // namespace colors

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // x, y is the lower-left corner
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

}  // namespace engine
