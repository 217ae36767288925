#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Gradient.h"
#include "platform/math/Vec3.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderFields.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Handle.h"

namespace kp {

class Mesh;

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
  Color min = Color::white;
  Color max = Color::white;

  constexpr ParticleColorRange() = default;
  constexpr ParticleColorRange(Color c) : min(c), max(c) {}  // NOLINT
  constexpr ParticleColorRange(Color min, Color max) : min(min), max(max) {}
};

// A number, or [min, max], or {"min", "max"}.
template <>
struct FieldTraits<ParticleRange> {
  static void Read(FieldReader& r, ParticleRange& v);
};
// A colour, or {"min": colour, "max": colour}.
template <>
struct FieldTraits<ParticleColorRange> {
  static void Read(FieldReader& r, ParticleColorRange& v);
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

constexpr std::array<EnumName<ParticleSimulationSpace>, 2> EnumNames(ParticleSimulationSpace) {
  return {{{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}}};
}
constexpr std::array<EnumName<ParticleScalingMode>, 3> EnumNames(ParticleScalingMode) {
  return {{{"Hierarchy", ParticleScalingMode::Hierarchy},
           {"Local", ParticleScalingMode::Local},
           {"Shape", ParticleScalingMode::Shape}}};
}
constexpr std::array<EnumName<ParticleShapeType>, 8> EnumNames(ParticleShapeType) {
  return {{{"Sphere", ParticleShapeType::Sphere},
           {"Hemisphere", ParticleShapeType::Hemisphere},
           {"Cone", ParticleShapeType::Cone},
           {"Box", ParticleShapeType::Box},
           {"Circle", ParticleShapeType::Circle},
           {"Mesh", ParticleShapeType::Mesh},
           {"MeshRenderer", ParticleShapeType::MeshRenderer},
           {"SkinnedMeshRenderer", ParticleShapeType::SkinnedMeshRenderer}}};
}
constexpr std::array<EnumName<ParticleRenderMode>, 3> EnumNames(ParticleRenderMode) {
  return {{{"Billboard", ParticleRenderMode::Billboard},
           {"StretchedBillboard", ParticleRenderMode::StretchedBillboard},
           {"HorizontalBillboard", ParticleRenderMode::HorizontalBillboard}}};
}

struct ParticleBurst {
  float time = 0;   // seconds into the cycle
  int minCount = 10;
  int maxCount = 10;
  int cycles = 1;   // 0: every interval for as long as the system plays
  float interval = 0.01f;
  float probability = 1;

  static void Describe(FieldList<ParticleBurst>& f) {
    f.Field("time", &ParticleBurst::time)
        .Field("minCount", &ParticleBurst::minCount)
        .Field("maxCount", &ParticleBurst::maxCount)
        .Field("cycles", &ParticleBurst::cycles)
        .Field("interval", &ParticleBurst::interval)
        .Field("probability", &ParticleBurst::probability);
  }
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

  static void Describe(FieldList<ParticleMainModule>& f) {
    f.Field("duration", &ParticleMainModule::duration)
        .Field("loop", &ParticleMainModule::loop)
        .Field("startDelay", &ParticleMainModule::startDelay)
        .Field("startLifetime", &ParticleMainModule::startLifetime)
        .Field("startSpeed", &ParticleMainModule::startSpeed)
        .Field("startSize", &ParticleMainModule::startSize)
        .Field("startRotation", &ParticleMainModule::startRotation)
        .Field("startColor", &ParticleMainModule::startColor)
        .Field("gravityModifier", &ParticleMainModule::gravityModifier)
        .Field("simulationSpace", &ParticleMainModule::simulationSpace)
        .Field("scalingMode", &ParticleMainModule::scalingMode)
        .Field("playOnAwake", &ParticleMainModule::playOnAwake)
        .Field("maxParticles", &ParticleMainModule::maxParticles)
        .Field("useUnscaledTime", &ParticleMainModule::useUnscaledTime)
        .Field("simulationSpeed", &ParticleMainModule::simulationSpeed);
  }
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10;      // particles per second
  float rateOverDistance = 0;   // particles per unit the system moves (world space)
  std::vector<ParticleBurst> bursts;

  static void Describe(FieldList<ParticleEmissionModule>& f) {
    f.Field("enabled", &ParticleEmissionModule::enabled)
        .Field("rateOverTime", &ParticleEmissionModule::rateOverTime)
        .Field("rateOverDistance", &ParticleEmissionModule::rateOverDistance)
        .Field("bursts", &ParticleEmissionModule::bursts);
  }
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

  static void Describe(FieldList<ParticleShapeModule>& f) {
    f.Field("enabled", &ParticleShapeModule::enabled)
        .Field("shapeType", &ParticleShapeModule::shapeType)
        .Field("radius", &ParticleShapeModule::radius)
        .Field("angle", &ParticleShapeModule::angle)
        .Field("boxSize", &ParticleShapeModule::boxSize)
        .Field("arc", &ParticleShapeModule::arc)
        .Field("position", &ParticleShapeModule::position)
        .Field("rotation", &ParticleShapeModule::rotation)
        .Field("scale", &ParticleShapeModule::scale)
        .Field("randomDirectionAmount", &ParticleShapeModule::randomDirectionAmount)
        .Field("mesh", &ParticleShapeModule::mesh)
        .Field("meshRenderer", &ParticleShapeModule::meshRenderer)
        .Field("skinnedMeshRenderer", &ParticleShapeModule::skinnedMeshRenderer);
  }
};

struct ParticleColorOverLifetimeModule {
  bool enabled = false;
  Gradient color;  // over the particle's life, 0 at birth

  static void Describe(FieldList<ParticleColorOverLifetimeModule>& f) {
    f.Field("enabled", &ParticleColorOverLifetimeModule::enabled)
        .Field("color", &ParticleColorOverLifetimeModule::color);
  }
};

struct ParticleSizeOverLifetimeModule {
  bool enabled = false;
  AnimationCurve size = AnimationCurve::Linear(0, 1, 1, 1);  // times the start size

  static void Describe(FieldList<ParticleSizeOverLifetimeModule>& f) {
    f.Field("enabled", &ParticleSizeOverLifetimeModule::enabled)
        .Field("size", &ParticleSizeOverLifetimeModule::size);
  }
};

struct ParticleRotationOverLifetimeModule {
  bool enabled = false;
  ParticleRange angularVelocity = 45;  // degrees per second

  static void Describe(FieldList<ParticleRotationOverLifetimeModule>& f) {
    f.Field("enabled", &ParticleRotationOverLifetimeModule::enabled)
        .Field("angularVelocity", &ParticleRotationOverLifetimeModule::angularVelocity);
  }
};

struct ParticleRendererModule {
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  float lengthScale = 2;     // stretched: length in sizes
  float velocityScale = 0;   // stretched: extra length per unit/s

  static void Describe(FieldList<ParticleRendererModule>& f) {
    f.Field("renderMode", &ParticleRendererModule::renderMode)
        .Field("lengthScale", &ParticleRendererModule::lengthScale)
        .Field("velocityScale", &ParticleRendererModule::velocityScale);
  }
};

}  // namespace kp
