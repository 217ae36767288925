#pragma once

#include <memory>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RagdollTemplate.h"

namespace kp {

// Benchmark reference: ragdolls on a floor built straight on Bullet, with the
// shapes, masses, inertias, frames, damping and joints that BuildRagdoll makes
// through the components, and stepped by Bullet alone (no transforms, no
// callbacks). Comparing the two measures what the component layer costs.
class BareRagdollScene {
 public:
  // One ragdoll standing at each root position (no rotation), on a static
  // 40 x 1 x 40 floor whose top is at y = 0. Bodies never sleep. The solver
  // makes `solverIterations` passes (PhysicsSettings' default unless told).
  BareRagdollScene(const RagdollTemplate& ragdoll, const std::vector<Vec3>& roots, float step,
                   int solverIterations = PhysicsSettings{}.solverIterations);
  ~BareRagdollScene();
  BareRagdollScene(const BareRagdollScene&) = delete;
  BareRagdollScene& operator=(const BareRagdollScene&) = delete;

  void Step();
  int bodyCount() const;
  int constraintCount() const;
  // Height of the first ragdoll's root segment, to check that it moves.
  float firstRootHeight() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kp
