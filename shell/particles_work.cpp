/*
 * Reads a particle system's duration at start to schedule the destruction of its object, and
 * activates particle1 on request; a missing system or an unset particle1 throws.
 */
#include "shell/particles_work.h"

#include <stdexcept>

using namespace engine;

void ParticleLifwTime::start() {
  auto* ps = object().get<ParticleSystem>();
  if (!ps) throw std::logic_error("ParticleLifwTime on " + object().name + " without a particle effect");
  invoke(&ParticleLifwTime::Kill, ps->settings.duration, "Kill");
}

void ParticleLifwTime::Kill() { destroy(object()); }

void ParticleWork::ParticleAction() {
  if (!particle1) throw std::logic_error("ParticleWork on " + object().name + " has no particle object");
  particle1->set_active(true);
}
