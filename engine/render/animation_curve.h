#pragma once
// A curve of keys with tangents, evaluated by cubic Hermite interpolation.
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0, value = 0;
  float in_tangent = 0, out_tangent = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {}

  static AnimationCurve constant(float t0, float t1, float value);
  static AnimationCurve linear(float t0, float v0, float t1, float v1);
  static AnimationCurve ease_in_out(float t0, float v0, float t1, float v1);

  // Before the first key and after the last the curve holds the end values; no keys give 0.
  float evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  void add_key(Keyframe k);

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
