#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/CollisionDetectionMode.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/RigidbodyConstraints.h"
#include "platform/physics/RigidbodyInterpolation.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

namespace physics_detail {
struct Access;
struct BodyRec;
}  // namespace physics_detail

// A simulated body. Its colliders are the enabled colliders on its object and
// on descendants that have no nearer Rigidbody; with none it still moves but
// touches nothing. The body joins the engine's PhysicsWorld when enabled and
// leaves it (with every joint that holds it) when disabled or destroyed.
//
// The public fields are authored data. Written at run time they take effect
// at the next call on this body or the next physics step, whichever is first.
// After each step the body's pose is written to its object's transform; a
// transform written by code or a tween between steps moves the body there
// before the next one (a teleport for a dynamic body; a kinematic body is
// swept there, pushing what it meets).
//
// Units: metres (units), kilograms, seconds; angular velocities in radians per
// second; rotations as quaternions.
class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  // > 0. A non-positive or non-finite mass is refused with a warning naming the
  // object, and the body keeps its last valid mass (1 at first).
  float mass = 1.0f;
  // Linear and angular drag, per second: each step the velocity is multiplied
  // by 1 / (1 + drag * step). Negative values act as 0.
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // Kinematic bodies ignore forces and gravity and move only where they are
  // put (MovePosition, MoveRotation, the transform); dynamic bodies they meet
  // are pushed. Switching to dynamic starts from rest.
  bool isKinematic = false;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  // Angular speed is clamped to this after every step; radians per second.
  float maxAngularVelocity = 7.0f;
  // Mass-normalised kinetic energy (units²/s²) below which the body may fall
  // asleep after two seconds; 0 keeps it awake.
  float sleepThreshold = 0.005f;

  // --- State. Without a physics world these read the transform and zeros. ---
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 radiansPerSecond);
  // The pose of the body's object as simulated (the transform catches up after the step).
  Vec3 position() const;
  Quat rotation() const;
  // Teleports the body (no sweep, no push); velocities are kept.
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  // Kinematic bodies travel there over the next step, pushing dynamic bodies
  // and raising contacts on the way; dynamic bodies are teleported.
  void MovePosition(Vec3 p);
  void MoveRotation(Quat q);
  // The centre of mass in world space.
  Vec3 worldCenterOfMass() const;
  // Velocity of the body at a world point (linear plus angular part).
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // --- Forces. Ignored by kinematic bodies. See ForceMode.h for the units. ---
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  // A force at a world point: the force through the centre of mass plus the torque it makes there.
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
  // An explosion at `origin`. With d the distance from `origin` to the closest
  // point of this body's solid colliders (0 inside; the centre of mass when it
  // has none): nothing when radius > 0 and d > radius; otherwise a force of
  // `force` * (1 - d / radius) (the full force when radius <= 0) along the
  // direction from origin - upwardsModifier * up to the centre of mass (up when
  // they coincide), applied at the centre of mass in `mode`.
  void AddExplosionForce(float force, Vec3 origin, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  // --- Sleeping. ---
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(FieldList<Rigidbody>& f) {
    f.Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("interpolation", &Rigidbody::interpolation)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Field("constraints", &Rigidbody::constraints)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("sleepThreshold", &Rigidbody::sleepThreshold);
  }

 private:
  friend struct physics_detail::Access;
  physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace kp
