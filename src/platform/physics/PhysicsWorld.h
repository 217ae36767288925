#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/EngineSystem.h"
#include "platform/math/Quat.h"
#include "platform/math/Ray.h"
#include "platform/math/Vec3.h"
#include "platform/physics/LayerCollisionMatrix.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/QueryTriggerInteraction.h"
#include "platform/physics/RaycastHit.h"
#include "platform/scene/Layers.h"

namespace kp {

class Collider;
class Engine;
class PhysicsDebugDraw;

namespace physics_detail {
struct Access;
struct WorldImpl;
}  // namespace physics_detail

// Every layer except 2 ("Ignore Raycast"): the default mask of casts.
inline constexpr LayerMask kDefaultRaycastLayers = ~(1u << 2);

// The rigid-body world of one engine, on Bullet. Whoever creates it owns it:
// the constructor adds it to the engine's systems and takes in the physics
// components already enabled in the engine's scenes; the destructor removes
// it, and must run before the engine is destroyed. Components find it with
// PhysicsWorld::Of(engine); without one they stay inert (bodies keep their
// transforms, queries find nothing).
//
// Each fixed step of the engine (after every FixedUpdate) it: applies the
// components added, removed or changed since the last step; moves bodies whose
// transforms were written since (by code, tweens or animation); steps Bullet
// once by exactly the engine's fixed step; writes the body poses back to the
// transforms; breaks overloaded joints; then raises the contact and trigger
// callbacks of the pairs that began, continued or ended in that step, on
// components of each collider's object and, when different, of its body's
// object (components that are disabled still receive them). At time scale 0
// there are no steps and nothing moves.
//
// Queries see the poses of the last step, plus colliders added since, placed
// where their transforms are. Results come in a stable order: casts by
// distance, then by creation order of the colliders; overlaps by creation order.
// A query with a non-finite or zero direction, a non-finite origin or a
// negative radius finds nothing.
class PhysicsWorld : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine, const PhysicsSettings& settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world added to `engine`, or null.
  static PhysicsWorld* Of(const Engine& engine);

  Engine& engine() const;
  const PhysicsSettings& settings() const;

  Vec3 gravity() const;
  void SetGravity(Vec3 gravity);
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool value);

  const LayerCollisionMatrix& layerCollisionMatrix() const;
  // Takes effect at once, also for pairs already touching.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // --- Queries. `maxDistance` may be infinite. ---
  // The nearest hit. A ray never hits a collider it starts inside.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
               LayerMask mask = kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Every collider the ray hits (one hit each), nearest first.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     LayerMask mask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Sweeps a sphere of `radius` from `origin` along `direction`; the nearest
  // hit. Colliders that the sphere already overlaps at `origin` are not
  // reported (the cast looks past them), so a cast from inside an object finds
  // what lies beyond it. `distance` is how far the centre travelled.
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                  float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  bool SphereCast(const Ray& ray, float radius, RaycastHit& hit,
                  float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = kDefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  // Colliders touching or inside the sphere / the box (half extents, turned by
  // `orientation`), in creation order.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;
  std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation = Quat::identity,
                                    LayerMask mask = kAllLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) const;

  // Moves bodies and colliders whose transforms were written since the last
  // step, now, so that queries see them (steps do this themselves).
  void SyncTransforms();

  // One step of `seconds` (what the engine calls each fixed step).
  void Step(float seconds);

  // Wire shapes of every collider, joint frames and the contact points of the last step.
  void DebugDraw(PhysicsDebugDraw& draw) const;

  // --- Counts, for tests and the debug panel. ---
  int bodyCount() const;
  int colliderCount() const;
  int jointCount() const;  // constraints in the world now

  // --- EngineSystem. ---
  void OnPhysicsStep(float step) override { Step(step); }
  void OnRender() override;

 private:
  friend struct physics_detail::Access;
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace kp
