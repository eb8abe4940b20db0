/*
 * Simulates particles on the CPU and hands them over as quads. play() arms the emitter; update()
 * then spawns by elapsed time, ages and moves what is alive and drops what has expired, and emit()
 * turns the survivors into one draw item each. A particle takes its world position at birth and
 * does not follow the emitter afterwards.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game.h"
#include "engine/core/random.h"

namespace engine {

void ParticleSystem::start() {
  if (settings.play_on_awake) play();
}

void ParticleSystem::play() {
  playing_ = true;
  elapsed_ = 0;
  carry_ = 0;
  for (int i = 0; i < settings.burst; ++i) spawn();
}

void ParticleSystem::stop() { playing_ = false; }
void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::spawn() {
  float half = settings.spread_degrees * 0.5f;
  // 90 degrees is straight up, so a spread of 60 gives angles from 60 to 120.
  float angle = (90.0f + random::range(-half, half)) * std::numbers::pi_v<float> / 180.0f;
  float speed = random::range(settings.speed_min, settings.speed_max);
  Vec3 origin = transform().position();
  particles_.push_back(
      {{origin.x, origin.y}, {std::cos(angle) * speed, std::sin(angle) * speed}, 0, settings.lifetime});
}

void ParticleSystem::update() {
  float dt = delta_time();
  if (playing_) {
    elapsed_ += dt;
    // The unspent fraction carries over: at rate 20 and dt 0.03, 0.6 is owed; the next frame's 1.2
    // spawns one and keeps 0.2.
    carry_ += settings.rate * dt;
    while (carry_ >= 1) {
      spawn();
      carry_ -= 1;
    }
    if (elapsed_ >= settings.duration) {
      if (settings.looping)
        elapsed_ = 0;
      else
        playing_ = false;
    }
  }
  for (auto& p : particles_) {
    p.age += dt;
    // Velocity changes first, so the move below already uses this frame's gravity.
    p.vel = p.vel + settings.gravity * dt;
    p.pos = p.pos + p.vel * dt;
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
      particles_.end());
}

void ParticleSystem::emit(const DrawContext& ctx, const Affine& /*world*/, std::vector<DrawItem>& out) {
  const Texture* tex = sprite && !sprite->empty() ? sprite->texture.get() : nullptr;
  for (auto& p : particles_) {
    float t = p.life > 0 ? p.age / p.life : 1;
    float size = lerp(settings.size_start, settings.size_end, t);
    Color c{
        lerp(settings.color_start.r, settings.color_end.r, t), lerp(settings.color_start.g, settings.color_end.g, t),
        lerp(settings.color_start.b, settings.color_end.b, t), lerp(settings.color_start.a, settings.color_end.a, t)};
    DrawItem item;
    item.texture = tex;
    item.color = c.clamped();
    item.kind = DrawKind::Particle;
    // Window y grows downward, so the world's upper-left corner becomes the smaller window y.
    Vec2 a = ctx.to_window({p.pos.x - size / 2, p.pos.y + size / 2, 0});
    Vec2 b = ctx.to_window({p.pos.x + size / 2, p.pos.y - size / 2, 0});
    item.quad = {Vertex{a.x, a.y, 0, 0}, Vertex{b.x, a.y, 1, 0}, Vertex{b.x, b.y, 1, 1}, Vertex{a.x, b.y, 0, 1}};
    out.push_back(std::move(item));
  }
}

Rect ParticleSystem::bounds() const {
  Vec3 p = transform().position();
  return {p.x, p.y, 0, 0};
}

}  // namespace engine
