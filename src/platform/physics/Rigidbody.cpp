/*
 * Carries calls on the component over to its Bullet body, whose record lives in the engine's
 * physics world from enabling until disabling or destruction. Queries and setters fetch that
 * record through Ready, which first brings it up to date. Without a simulated body, pose calls
 * fall back to the transform, velocities read as zero and forces do nothing. Setters refuse
 * non-finite vectors before touching the body, and those that push it also wake it.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Scene.h"

namespace kp {

using physics_detail::Access;
using physics_detail::BodyRec;
using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The body brought up to date for an API call, or null when it is not simulated.
BodyRec* Ready(const Rigidbody& rb) {
  BodyRec* rec = Access::Rec(const_cast<Rigidbody&>(rb));
  if (!rec) return nullptr;
  rec->world->Prepare(*rec);
  rec = Access::Rec(const_cast<Rigidbody&>(rb));  // Prepare may drop a body being destroyed
  return (rec && rec->inWorld) ? rec : nullptr;
}

// Returns true when the vector was refused, so callers leave at once; a NaN let into the solver
// would spread through later steps.
bool RefuseBad(const Rigidbody& rb, Vec3 v, const char* what) {
  if (Finite(v)) return false;
  LogWarning("'{}': Rigidbody {} ({}, {}, {}) refused", rb.gameObject()->name(), what, v.x, v.y, v.z);
  return true;
}

// Turns the diagonal local inertia into world axes as R * D * transpose(R). The stored inertia is
// per unit of mass, hence the factor: a mass of 2 doubles every diagonal entry.
btMatrix3x3 WorldInertia(const BodyRec& b) {
  const btMatrix3x3& r = b.body->getWorldTransform().getBasis();
  return r.scaled(b.localInertia * b.mass) * r.transpose();
}

}  // namespace

Rigidbody::~Rigidbody() {
  if (rec_) rec_->world->RemoveBody(*rec_);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Of(*engine())) Access::Impl(*w).AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (rec_) rec_->world->RemoveBody(*rec_);
}

Vec3 Rigidbody::velocity() const {
  BodyRec* b = Ready(*this);
  return b ? FromBt(b->body->getLinearVelocity()) : Vec3::zero;
}

void Rigidbody::SetVelocity(Vec3 v) {
  if (RefuseBad(*this, v, "velocity")) return;
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  // The linear factor scales each axis, so a component whose factor is 0 is dropped here.
  b->body->setLinearVelocity(ToBt(v) * b->body->getLinearFactor());
  // Setting a zero velocity must not wake a sleeping body.
  if (v.sqrMagnitude() > 0) b->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  BodyRec* b = Ready(*this);
  return b ? FromBt(b->body->getAngularVelocity()) : Vec3::zero;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (RefuseBad(*this, w, "angular velocity")) return;
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  b->body->setAngularVelocity(ToBt(w) * b->body->getAngularFactor());
  if (w.sqrMagnitude() > 0) b->body->activate(true);
}

Vec3 Rigidbody::position() const {
  BodyRec* b = Ready(*this);
  // Bullet's own transform sits at the centre of mass, so the object's pose has to be derived from
  // it.
  return b ? FromBt(b->world->ObjectPose(*b).getOrigin()) : transform()->position();
}

Quat Rigidbody::rotation() const {
  BodyRec* b = Ready(*this);
  return b ? FromBt(b->world->ObjectPose(*b).getRotation()) : transform()->rotation();
}

void Rigidbody::SetPosition(Vec3 p) {
  if (RefuseBad(*this, p, "position")) return;
  BodyRec* b = Ready(*this);
  if (!b) {
    transform()->SetPosition(p);
    return;
  }
  // Starts from the current pose so that replacing the origin keeps the rotation.
  btTransform pose = b->world->ObjectPose(*b);
  pose.setOrigin(ToBt(p));
  b->world->SetBodyObjectPose(*b, pose, true);
  // A target left from an earlier MovePosition or MoveRotation would otherwise still be pending
  // after the teleport.
  b->hasMoveTarget = false;
  b->poseFromApi = true;
  b->world->PlaceTriggers(*b);
}

void Rigidbody::SetRotation(Quat q) {
  BodyRec* b = Ready(*this);
  q = q.normalized();
  if (!b) {
    transform()->SetRotation(q);
    return;
  }
  btTransform pose = b->world->ObjectPose(*b);
  pose.setRotation(ToBt(q));
  b->world->SetBodyObjectPose(*b, pose, true);
  b->hasMoveTarget = false;
  b->poseFromApi = true;
  b->world->PlaceTriggers(*b);
}

void Rigidbody::MovePosition(Vec3 p) {
  if (RefuseBad(*this, p, "move target")) return;
  BodyRec* b = Ready(*this);
  if (!b || !b->kinematic) {
    SetPosition(p);
    return;
  }
  // MovePosition and MoveRotation share one target. The first call seeds it with the current pose,
  // and a later one changes only its own half, so both can be used before the same step in either
  // order.
  if (!b->hasMoveTarget) b->moveTarget = b->world->ObjectPose(*b);
  b->moveTarget.setOrigin(ToBt(p));
  b->hasMoveTarget = true;
}

void Rigidbody::MoveRotation(Quat q) {
  BodyRec* b = Ready(*this);
  q = q.normalized();
  if (!b || !b->kinematic) {
    SetRotation(q);
    return;
  }
  if (!b->hasMoveTarget) b->moveTarget = b->world->ObjectPose(*b);
  b->moveTarget.setRotation(ToBt(q));
  b->hasMoveTarget = true;
}

Vec3 Rigidbody::worldCenterOfMass() const {
  BodyRec* b = Ready(*this);
  return b ? FromBt(b->body->getWorldTransform().getOrigin()) : transform()->position();
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const {
  BodyRec* b = Ready(*this);
  if (!b || !Finite(worldPoint)) return Vec3::zero;
  // Bullet wants the offset from the centre of mass in world axes and returns v + w x r. At rest
  // but spinning at (0, 2, 0), a point offset by (1, 0, 0) moves at (0, 0, -2).
  return FromBt(b->body->getVelocityInLocalPoint(ToBt(worldPoint) - b->body->getWorldTransform().getOrigin()));
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (RefuseBad(*this, force, "force")) return;
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 f = ToBt(force);
  // Force and Acceleration accumulate until the step, while the other two change velocity at once.
  // With mass 2 and an input of 6, Force accelerates by 3 and Acceleration by 6; Impulse adds 3 to
  // the velocity and VelocityChange adds 6.
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    case ForceMode::Acceleration: body.applyCentralForce(f * b->mass); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor()); break;
  }
  body.activate(true);
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
  if (RefuseBad(*this, force, "force") || RefuseBad(*this, position, "force position")) return;
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 arm = ToBt(position) - body.getWorldTransform().getOrigin();
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: body.applyForce(f, arm); break;
    case ForceMode::Acceleration: body.applyForce(f * b->mass, arm); break;
    case ForceMode::Impulse: body.applyImpulse(f, arm); break;
    // Scaling by mass cancels the division inside applyImpulse, so the linear velocity changes by
    // exactly the input on free axes, while the spin still depends on the arm and the inertia.
    case ForceMode::VelocityChange: body.applyImpulse(f * b->mass, arm); break;
  }
  body.activate(true);
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (RefuseBad(*this, torque, "torque")) return;
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    // Angular acceleration needs the full world inertia tensor, not just the mass, to become a
    // torque.
    case ForceMode::Acceleration: body.applyTorque(WorldInertia(*b) * t); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor()); break;
  }
  body.activate(true);
}

void Rigidbody::AddRelativeTorque(Vec3 localTorque, ForceMode mode) { AddTorque(rotation() * localTorque, mode); }

void Rigidbody::AddExplosionForce(float force, Vec3 origin, float radius, float upwardsModifier, ForceMode mode) {
  if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || !Finite(origin)) {
    LogWarning("'{}': explosion force with a non-finite argument refused", gameObject()->name());
    return;
  }
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  const Vec3 center = FromBt(b->body->getWorldTransform().getOrigin());
  float distance = std::numeric_limits<float>::max();
  // The nearest solid collider sets the falloff, so a large body is hit by its closest surface
  // rather than its centre.
  for (const physics_detail::ColliderRec* c : b->solids)
    distance = std::min(distance, (c->comp->ClosestPoint(origin) - origin).magnitude());
  if (b->solids.empty()) distance = (center - origin).magnitude();
  float scale = 1.0f;
  if (radius > 0) {
    if (distance > radius) return;
    // Linear falloff: force 100, radius 4 and distance 1 give a scale of 0.75, hence 75.
    scale = 1.0f - distance / radius;
  }
  // Lowering the origin tilts the push upwards without affecting the falloff above. A centre 2
  // units to the side with a modifier of 2 is pushed at 45 degrees.
  Vec3 direction = center - (origin - Vec3::up * upwardsModifier);
  direction = direction.sqrMagnitude() > 1e-12f ? direction.normalized() : Vec3::up;
  AddForce(direction * (force * scale), mode);
}

bool Rigidbody::IsSleeping() const {
  BodyRec* b = Ready(*this);
  return b && b->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  b->body->setLinearVelocity(btVector3(0, 0, 0));
  b->body->setAngularVelocity(btVector3(0, 0, 0));
  // Forced because setActivationState leaves a body marked DISABLE_DEACTIVATION unchanged.
  b->body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  BodyRec* b = Ready(*this);
  if (!b || b->kinematic) return;
  // A body with a sleep threshold of 0 gets DISABLE_DEACTIVATION back, since plain activation
  // would let it doze off again. The activate call below then resets the sleep timer.
  if (b->body->getActivationState() == ISLAND_SLEEPING)
    b->body->forceActivationState(b->sleepThreshold > 0 ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  b->body->activate(true);
}

}  // namespace kp
