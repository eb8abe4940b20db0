/*
 * Builds curves from keys in ascending time and evaluates them by blending the values and tangents
 * of the two keys around a time.
 */
#include "engine/render/animation_curve.h"

#include <algorithm>

namespace engine {

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
  return {{t0, value, 0, 0}, {t1, value, 0, 0}};
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Equal tangents of this slope make the cubic a straight line: linear(0, 0, 2, 4) has slope 2,
  // and evaluate(1) gives 2.
  float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return {{t0, v0, slope, slope}, {t1, v1, slope, slope}};
}

AnimationCurve AnimationCurve::ease_in_out(float t0, float v0, float t1, float v1) {
  return {{t0, v0, 0, 0}, {t1, v1, 0, 0}};
}

void AnimationCurve::add_key(Keyframe k) {
  // A key goes after those of equal time, so the list stays sorted without moving earlier keys.
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), k,
                                [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }),
               k);
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // t lies strictly between the end keys, so b exists and has a key before it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  return h00 * a.value + h10 * dt * a.out_tangent + h01 * b.value + h11 * dt * b.in_tangent;
}

}  // namespace engine
