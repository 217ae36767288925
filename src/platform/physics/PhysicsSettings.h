#pragma once

#include <vector>

#include "platform/math/Vec3.h"
#include "platform/physics/LayerCollisionMatrix.h"

namespace kp {

// The authored settings of a physics world (a data asset; unknown layer names
// in ignoredLayerPairs are warned about when the world is made, and skipped).
struct PhysicsSettings {
  // Units/s², applied to every body whose useGravity is set.
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  // Whether queries see trigger colliders when they pass QueryTriggerInteraction::UseGlobal.
  bool queriesHitTriggers = true;
  // Two colliders closer than this (units) are in contact for the callbacks.
  float contactOffset = 0.01f;
  // Constraint solver passes per step (6, as in the usual engines: contacts
  // and joints settle as the game's tuning expects, at 60% of Bullet's 10).
  int solverIterations = 6;
  // Layer pairs, by name, that do not collide (see LayerCollisionMatrix).
  std::vector<IgnoredLayerPair> ignoredLayerPairs;

  static void Describe(FieldList<PhysicsSettings>& f) {
    f.Field("gravity", &PhysicsSettings::gravity)
        .Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers)
        .Field("contactOffset", &PhysicsSettings::contactOffset)
        .Field("solverIterations", &PhysicsSettings::solverIterations)
        .Field("ignoredLayerPairs", &PhysicsSettings::ignoredLayerPairs);
  }
};

}  // namespace kp
