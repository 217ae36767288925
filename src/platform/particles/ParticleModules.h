#pragma once

#include <memory>
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Gradient.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

namespace kp {

class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;

// A value drawn evenly between min and max for each new particle (equal ends:
// a constant).
struct ParticleRange {
  float min = 0;
  float max = 0;

  constexpr ParticleRange() = default;
  constexpr ParticleRange(float value) : min(value), max(value) {}  // NOLINT: a constant reads naturally
  constexpr ParticleRange(float min, float max) : min(min), max(max) {}
};

// A colour drawn between two ends for each new particle.
struct ParticleColorRange {
  Color a = Color::white;
  Color b = Color::white;

  constexpr ParticleColorRange() = default;
  constexpr ParticleColorRange(Color c) : a(c), b(c) {}  // NOLINT
  constexpr ParticleColorRange(Color a, Color b) : a(a), b(b) {}
};

// Where particles live once born.
enum class ParticleSimulationSpace {
  Local,  // in the system's space: they follow it when it moves
  World,  // left behind where they were emitted
};

// How the system's transform scale acts on it.
enum class ParticleScalingMode {
  Hierarchy,  // the whole scale up the parent chain: shape, speeds and sizes
  Local,      // the system's own local scale only
  Shape,      // the shape only; speeds and sizes unscaled
};

enum class ParticleShapeType {
  Sphere,      // inside a sphere of `radius`, outward
  Hemisphere,  // its upper half (+z)
  Cone,        // from a disc of `radius`, spreading by `angle` along +z
  Box,         // inside `boxSize`, along +z
  Circle,      // on a disc of `radius` in x-y, outward in the plane
  Mesh,        // on the surface of `mesh`, along its normals
  MeshRenderer,         // on the surface of `meshRenderer` where it is now
  SkinnedMeshRenderer,  // on the surface of `skinnedMeshRenderer` where it is now
};

enum class ParticleStopBehavior {
  StopEmitting,          // living particles play out
  StopEmittingAndClear,  // they vanish at once
};

enum class ParticleRenderMode {
  Billboard,            // facing the camera
  StretchedBillboard,   // stretched along the velocity (sparks)
  HorizontalBillboard,  // lying flat, facing up
};

struct ParticleBurst {
  float time = 0;   // seconds into the cycle
  int minCount = 10;
  int maxCount = 10;
  int cycles = 1;   // 0: every interval for as long as the system plays
  float interval = 0.01f;
  float probability = 1;
};

struct ParticleMainModule {
  float duration = 5;  // seconds of one cycle
  bool loop = true;
  ParticleRange startDelay = 0;
  ParticleRange startLifetime = 5;
  ParticleRange startSpeed = 5;  // units per second
  ParticleRange startSize = 1;   // units
  ParticleRange startRotation = 0;  // degrees about the view axis
  ParticleColorRange startColor;
  float gravityModifier = 0;  // times 9.81 units/s^2 downward
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  ParticleScalingMode scalingMode = ParticleScalingMode::Hierarchy;
  bool playOnAwake = true;
  int maxParticles = 1000;
  bool useUnscaledTime = false;
  float simulationSpeed = 1;
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10;      // particles per second
  float rateOverDistance = 0;   // particles per unit the system moves (world space)
  std::vector<ParticleBurst> bursts;
};

struct ParticleShapeModule {
  bool enabled = true;
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float radius = 1;
  float angle = 25;  // degrees (Cone)
  Vec3 boxSize = Vec3::one;
  float arc = 360;   // degrees of the circle or cone used
  // The shape's pose in the system's space.
  Vec3 position;
  Vec3 rotation;  // Euler degrees
  Vec3 scale = Vec3::one;
  // 0: along the shape's direction; 1: any direction.
  float randomDirectionAmount = 0;
  std::shared_ptr<Mesh> mesh;
  Handle<MeshRenderer> meshRenderer;
  Handle<SkinnedMeshRenderer> skinnedMeshRenderer;
};

struct ParticleColorOverLifetimeModule {
  bool enabled = false;
  Gradient color;  // over the particle's life, 0 at birth
};

struct ParticleSizeOverLifetimeModule {
  bool enabled = false;
  AnimationCurve size = AnimationCurve::Linear(0, 1, 1, 1);  // times the start size
};

struct ParticleRotationOverLifetimeModule {
  bool enabled = false;
  ParticleRange angularVelocity = 45;  // degrees per second
};

struct ParticleRendererModule {
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  float lengthScale = 2;     // stretched: length in sizes
  float velocityScale = 0;   // stretched: extra length per unit/s
};

}  // namespace kp
