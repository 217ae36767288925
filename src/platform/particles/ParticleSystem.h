#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Random.h"
#include "platform/particles/ParticleModules.h"
#include "platform/render/Renderer.h"

namespace kp {

// Particles emitted over time and in bursts from a shape, moved by their speed
// and gravity, drawn as billboards with the renderer's material (a soft white
// disc without one). It simulates after LateUpdate of each frame, with scaled
// time unless main.useUnscaledTime.
//
// Play, Stop and Clear act on the systems of the child objects too unless told
// otherwise; every system still simulates on its own. Living particles go on
// moving after Stop (StopEmitting) and whenever particles exist, even on a system
// that is not playing (Emit). A non-looping system stops by itself when its
// duration is over; it counts as alive while particles remain.
class ParticleSystem : public Renderer {
 public:
  // --- Authored. ---
  ParticleMainModule main;
  ParticleEmissionModule emission;
  ParticleShapeModule shape;
  ParticleColorOverLifetimeModule colorOverLifetime;
  ParticleSizeOverLifetimeModule sizeOverLifetime;
  ParticleRotationOverLifetimeModule rotationOverLifetime;
  ParticleRendererModule rendering;

  struct Particle {
    Vec3 position;  // in the simulation space
    Vec3 velocity;  // units per second, simulation space
    float lifetime = 1;
    float age = 0;
    float startSize = 1;
    float rotation = 0;         // degrees
    float angularVelocity = 0;  // degrees per second
    Color startColor = Color::white;
  };

  void Awake() override;
  // Plays when main.playOnAwake, each time the system is enabled or its object activated.
  void OnEnable() override;
  // Stops and clears: a deactivated effect starts afresh.
  void OnDisable() override;
  void LateUpdate() override;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // Advances the simulation by `seconds` as if that much time had passed.
  void Simulate(float seconds);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  // Playing, or particles remain (of this system, or of its children too).
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Seconds into the current cycle.
  float time() const { return time_; }

  Bounds bounds() const override;
  void Collect(const RenderView& view, DrawList& out) override;

  static void Describe(FieldList<ParticleSystem>& f) {
    f.Inherit<Renderer>()
        .Field("main", &ParticleSystem::main)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
        .Field("rotationOverLifetime", &ParticleSystem::rotationOverLifetime)
        .Field("renderer", &ParticleSystem::rendering);
  }

 protected:
  const Material* DefaultMaterial() const override;

 private:
  std::vector<ParticleSystem*> Systems(bool withChildren);
  void Step(float dt);
  void EmitOne();
  // The matrix from the shape's space (the system's, scaled per scalingMode) to
  // the world, and the scale applied to speeds and sizes.
  Mat4 EmitterMatrix(float& sizeScale) const;
  // The matrix from the simulation space to the world.
  Mat4 SimulationToWorld() const;

  std::vector<Particle> particles_;
  Random random_{1};
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  bool delayed_ = false;
  float delay_ = 0;
  float time_ = 0;
  float emitAccumulator_ = 0;
  float distanceAccumulator_ = 0;
  Vec3 lastPosition_;
  std::vector<int> burstCyclesDone_;
};

}  // namespace kp
