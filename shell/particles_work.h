#pragma once
// ParticleLifwTime removes a particle effect's object once the effect has run;
// ParticleWork switches a particle effect on.
#include "engine/engine.h"

class ParticleLifwTime : public engine::Component {
 public:
  void start() override;
  void Kill();
};

class ParticleWork : public engine::Component {
 public:
  engine::SceneObject* particle1 = nullptr;
  void ParticleAction();
};
