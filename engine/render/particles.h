#pragma once
// A simple particle effect: sprites that fly, shrink and fade over their lifetime.
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

struct ParticleSettings {
  float duration = 1;  // seconds the emitter runs
  bool looping = false;
  float rate = 20;  // particles per second while running
  int burst = 0;    // particles emitted at once on play
  float lifetime = 1;
  float speed_min = 0.5f, speed_max = 2;
  float size_start = 0.3f, size_end = 0;
  Color color_start = colors::white;
  Color color_end = colors::white.with_alpha(0);
  Vec2 gravity{0, 0};
  float spread_degrees = 360;  // around +y
  bool play_on_awake = true;
};

class ParticleSystem : public Renderer {
 public:
  ParticleSettings settings;
  SpritePtr sprite;

  void play();
  void stop();  // stops emitting; live particles finish
  void clear();
  bool is_playing() const { return playing_; }
  // Emitting, or particles still alive.
  bool is_alive() const { return playing_ || !particles_.empty(); }
  std::size_t particle_count() const { return particles_.size(); }

  void start() override;
  void update() override;
  void emit(const DrawContext& ctx, const Affine& world, std::vector<DrawItem>& out) override;
  Rect bounds() const override;

 private:
  struct Particle {
    Vec2 pos, vel;
    float age, life;
  };
  void spawn();
  std::vector<Particle> particles_;
  bool playing_ = false;
  float elapsed_ = 0, carry_ = 0;
};

}  // namespace engine
