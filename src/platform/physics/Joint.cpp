/*
 * Turns joint components into Bullet constraints and keeps them up to date. MakeJoint finds the
 * two bodies, records their rest pose as a pair of frames, creates the constraint for the joint's
 * kind and lists it with both bodies. Called again with the same connected body, it only passes on
 * changed settings through ApplyJointSettings; with another one it drops the constraint and builds
 * anew. Components use object space and degrees, while Bullet uses centre-of-mass frames and
 * radians, so both are converted on the way.
 */
#include "platform/physics/Joint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Scene.h"

namespace kp {

using physics_detail::Access;
using physics_detail::FromBt;
using physics_detail::ToBt;

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

bool Finite(float v) { return std::isfinite(v); }

// Falls back for non-finite vectors and for those shorter than about 1e-6, whose direction would
// be mostly rounding error.
Vec3 UnitOr(Vec3 v, Vec3 fallback) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || v.sqrMagnitude() < 1e-12f) return fallback;
  return v.normalized();
}

// Any unit vector perpendicular to the unit vector n.
Vec3 Perpendicular(Vec3 n) {
  // Picks a helper axis that is not close to parallel with n, so the cross product cannot vanish.
  // For n = (1,0,0) the helper is up and the result (0,0,1).
  Vec3 other = std::fabs(n.x) < 0.9f ? Vec3::right : Vec3::up;
  return Vec3::Cross(n, other).normalized();
}

// A basis whose columns are x, y, z.
btMatrix3x3 Columns(Vec3 x, Vec3 y, Vec3 z) { return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z); }

// The joint frame in its object's space: origin at the anchor; the axes each
// kind of Bullet constraint expects.
btTransform JointFrame(const Joint& j) {
  const Vec3 scale = j.transform()->lossyScale();
  // Bullet body poses carry no scale, so it is worked into the anchor here.
  const Vec3 origin = Vec3::Scale(j.anchor, scale);
  const Vec3 axis = UnitOr(j.axis, Vec3::right);
  btMatrix3x3 basis;
  if (j.kind() == JointKind::Hinge) {
    // The hinge turns about the frame's x.
    const Vec3 y = Perpendicular(axis);
    basis = Columns(axis, y, Vec3::Cross(axis, y));
  } else if (j.kind() == JointKind::Character) {
    // Twist about x; swing 1 turns about z (the swing axis), swing 2 about y.
    const auto& cj = static_cast<const CharacterJoint&>(j);
    Vec3 swing = UnitOr(cj.swingAxis, Perpendicular(axis));
    // Removes the part of the swing axis that lies along the twist axis, because the basis must be
    // orthogonal. With axis (1,0,0), a swing axis of (1,1,0) ends up as (0,1,0); one parallel to
    // the axis leaves nothing and is replaced.
    swing = swing - axis * Vec3::Dot(swing, axis);
    swing = swing.sqrMagnitude() > 1e-8f ? swing.normalized() : Perpendicular(axis);
    // z cross x, in this order, keeps the basis right-handed.
    const Vec3 y = Vec3::Cross(swing, axis);
    basis = Columns(axis, y, swing);
  } else {
    basis.setIdentity();
  }
  return btTransform(basis, ToBt(origin));
}

}  // namespace

Joint::~Joint() {
  // The record points back to this component, so it has to leave the world first.
  if (rec_) rec_->world->RemoveJoint(*rec_);
}

void Joint::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Of(*engine())) Access::Impl(*w).AddJoint(*this);
}

void Joint::OnDisable() {
  if (rec_) rec_->world->RemoveJoint(*rec_);
}

bool Joint::isConnected() const {
  // Constraints may still be waiting to be made, so pending work is done before looking for one.
  if (rec_ && rec_->world->pending) rec_->world->Flush();
  return rec_ && rec_->constraint;
}

float HingeJoint::angle() const {
  if (!isConnected()) return 0;
  // The cast relies on MakeJoint using this constraint type for hinges.
  auto* hinge =
      static_cast<btGeneric6DofSpring2Constraint*>(Access::Rec(const_cast<HingeJoint&>(*this))->constraint.get());
  // Brings the cached angles up to date with the present body poses before one is read.
  hinge->calculateTransforms();
  // Index 0 is the frame's x, where JointFrame puts the hinge axis.
  return hinge->getAngle(0) / kDegToRad;
}

namespace physics_detail {

namespace {

// The settings ApplyJointSettings reads, to skip it when none changed.
std::array<float, 9> SettingsOf(const Joint& comp, float step) {
  // Slots 0 to 2 are shared by all kinds and the rest depend on the kind, with unused ones left at
  // zero. A new field read by ApplyJointSettings needs a slot here too, or changing it alone would
  // have no effect.
  std::array<float, 9> v{comp.breakForce, comp.breakTorque, step, 0, 0, 0, 0, 0, 0};
  switch (comp.kind()) {
    case JointKind::Hinge: {
      auto& h = static_cast<const HingeJoint&>(comp);
      v[3] = h.useLimits ? 1.0f : 0.0f;
      v[4] = h.limits.min;
      v[5] = h.limits.max;
      v[6] = h.useMotor ? 1.0f : 0.0f;
      v[7] = h.motorTargetVelocity;
      v[8] = h.motorForce;
      break;
    }
    case JointKind::Character: {
      auto& cj = static_cast<const CharacterJoint&>(comp);
      v[3] = cj.lowTwistLimit;
      v[4] = cj.highTwistLimit;
      v[5] = cj.swing1Limit;
      v[6] = cj.swing2Limit;
      break;
    }
    case JointKind::Spring: {
      auto& sp = static_cast<const SpringJoint&>(comp);
      v[3] = sp.spring;
      v[4] = sp.damper;
      break;
    }
    case JointKind::Fixed:
      break;
  }
  return v;
}

// Settings that may change while the constraint exists: applied when they
// (or the step) change.
void ApplyJointSettings(JointRec& j, float step) {
  const std::array<float, 9> settings = SettingsOf(*j.comp, step);
  // Comparing bytes lets an unchanged NaN count as equal, which a float comparison would not.
  if (j.settingsApplied && std::memcmp(settings.data(), j.settings.data(), sizeof(float) * settings.size()) == 0)
    return;
  j.settings = settings;
  j.settingsApplied = true;
  Joint& comp = *j.comp;
  btTypedConstraint& c = *j.constraint;
  // A Bullet constraint has one breaking threshold, so the lower of force and torque decides for
  // both.
  const float limit = std::min(comp.breakForce, comp.breakTorque);
  j.breakable = Finite(limit) && limit >= 0;
  // The threshold is an impulse, force times step: limits of 500 and 200 at a step of 0.02 give 4.
  // This is why the step is among the compared settings. An infinite or negative limit makes the
  // joint unbreakable.
  c.setBreakingImpulseThreshold(j.breakable ? limit * step : SIMD_INFINITY);
  switch (comp.kind()) {
    case JointKind::Hinge: {
      auto& h = static_cast<HingeJoint&>(comp);
      auto& bt = static_cast<btGeneric6DofSpring2Constraint&>(c);
      float lo = 1, hi = -1;  // Bullet reads low above high as no limit
      if (h.useLimits) {
        lo = Finite(h.limits.min) ? std::max(h.limits.min, -180.0f) * kDegToRad : 0;
        hi = Finite(h.limits.max) ? std::min(h.limits.max, 180.0f) * kDegToRad : 0;
        // Reversed limits have to be put in order, since Bullet would take them as no limit at
        // all: 30 to -10 becomes -10 to 30.
        if (lo > hi) std::swap(lo, hi);
      }
      // Equal lower and upper limits of zero lock y and z, leaving x as the only free turn.
      bt.setAngularLowerLimit(btVector3(lo, 0, 0));
      bt.setAngularUpperLimit(btVector3(hi, 0, 0));
      bt.enableMotor(0, h.useMotor);
      if (h.useMotor) {
        bt.setTargetVelocity(0, Finite(h.motorTargetVelocity) ? h.motorTargetVelocity * kDegToRad : 0);
        // A negative or non-finite force becomes zero, a motor that cannot push.
        bt.setMaxMotorForce(0, Finite(h.motorForce) ? std::max(h.motorForce, 0.0f) : 0);
      }
      break;
    }
    case JointKind::Character: {
      auto& cj = static_cast<CharacterJoint&>(comp);
      auto& bt = static_cast<btGeneric6DofSpring2Constraint&>(c);
      // Twist about x, swing 2 about y, swing 1 about z, as Euler angles taken
      // in that order: the middle one must stay short of 90 degrees.
      auto swing = [](float degrees, float most) {
        // The limit is applied to both sides, so its sign is dropped: -40 allows the same swing as
        // 40.
        return std::clamp(Finite(degrees) ? std::fabs(degrees) : 0.0f, 0.0f, most) * kDegToRad;
      };
      float lo = cj.lowTwistLimit, hi = cj.highTwistLimit;
      // One non-finite twist limit sets both to zero, which locks the twist.
      if (!Finite(lo) || !Finite(hi)) lo = hi = 0;
      if (lo > hi) std::swap(lo, hi);
      lo = std::max(lo, -180.0f);
      hi = std::min(hi, 180.0f);
      const float s1 = swing(cj.swing1Limit, 180), s2 = swing(cj.swing2Limit, 88);
      // The y slot takes swing 2 and the z slot swing 1, matching the axes set up in JointFrame.
      bt.setAngularLowerLimit(btVector3(lo * kDegToRad, -s2, -s1));
      bt.setAngularUpperLimit(btVector3(hi * kDegToRad, s2, s1));
      break;
    }
    case JointKind::Spring: {
      auto& s = static_cast<SpringJoint&>(comp);
      auto& bt = static_cast<btGeneric6DofSpring2Constraint&>(c);
      // Indices 0 to 2 are the linear axes; negative or non-finite values become zero.
      for (int i = 0; i < 3; ++i) {
        bt.setStiffness(i, std::max(Finite(s.spring) ? s.spring : 0.0f, 0.0f));
        bt.setDamping(i, std::max(Finite(s.damper) ? s.damper : 0.0f, 0.0f));
      }
      break;
    }
    case JointKind::Fixed:
      break;
  }
}

}  // namespace

// May be called repeatedly for one joint. When a needed body is not ready it returns without a
// constraint, leaving the joint to a later call.
void WorldImpl::MakeJoint(JointRec& j) {
  Joint& comp = *j.comp;
  Rigidbody* connected = comp.connectedBody.get();
  if (j.constraint) {
    if (connected == j.madeFor) {
      ApplyJointSettings(j, lastStep);
      return;
    }
    DropConstraint(j);
  }
  Rigidbody* own = comp.GetComponent<Rigidbody>();
  BodyRec* a = own ? Access::Rec(*own) : nullptr;
  if (!a || a->world != this) {
    if (!own && !j.warnedNoBody) LogWarning("'{}': a joint needs a Rigidbody on its object", comp.gameObject()->name());
    j.warnedNoBody = true;
    return;
  }
  // Returns before the frames are taken, so the rest pose is not recorded from a body outside the
  // simulation.
  if (!a->inWorld) return;
  // A connected body that was destroyed leaves the joint inactive.
  if (!connected && j.hadConnected) return;
  BodyRec* b = connected ? Access::Rec(*connected) : nullptr;
  if (connected && (!b || b->world != this || !b->inWorld)) return;
  if (b == a) {
    if (!j.warnedNoBody)
      LogWarning("'{}': a joint cannot connect a body to itself", comp.gameObject()->name());
    j.warnedNoBody = true;
    return;
  }
  // Frames are taken once per connected body. Making the constraint again for the same one reuses
  // them, so the joint returns to its first rest pose instead of adopting the present one.
  if (connected != j.madeFor || !j.framesKnown) {
    // Rest pose: the bodies as they are now.
    j.frameInA = JointFrame(comp);
    // Both frames describe the same place in the world, so the joint starts without error. With
    // unrotated bodies at x = 2 and x = 5 and an anchor of (1,0,0), the world origin is x = 3 and
    // frameInB gets x = -2.
    const btTransform world = ObjectPose(*a) * j.frameInA;
    if (b) {
      j.frameInB = ObjectPose(*b).inverse() * world;
      // An authored anchor replaces only the origin; the rotation still comes from the rest pose.
      // It is read in the connected object's space, or as a world position when there is no
      // connected body.
      if (!comp.autoConfigureConnectedAnchor)
        j.frameInB.setOrigin(ToBt(Vec3::Scale(comp.connectedAnchor, connected->transform()->lossyScale())));
    } else {
      j.frameInB = world;
      if (!comp.autoConfigureConnectedAnchor) j.frameInB.setOrigin(ToBt(comp.connectedAnchor));
    }
    j.framesKnown = true;
  }
  j.madeFor = connected;
  // Lets a later null connectedBody be told apart from a joint that was tied to the world from the
  // start.
  j.hadConnected = connected != nullptr;

  btRigidBody& ra = *a->body;
  // Bullet's shared fixed body stands for the world, which is why frameInB can stay in world space
  // in that case.
  btRigidBody& rb = b ? *b->body : btTypedConstraint::getFixedBody();
  // Bullet places a body's origin at its centre of mass, so the frame is moved there from object
  // space.
  const btTransform fa = a->comOffset.inverse() * j.frameInA;
  const btTransform fb = b ? b->comOffset.inverse() * j.frameInB : j.frameInB;
  switch (comp.kind()) {
    case JointKind::Hinge:
    case JointKind::Character: {
      // One six-axis constraint serves both: its limits stop a body without
      // the bounce and drift of Bullet's hinge and cone-twist limits. Angles
      // are read as this body's turn in the connected body's frame.
      auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(ra, rb, fa, fb);
      // Zero limits on all three linear axes hold the two anchors together.
      joint->setLinearLowerLimit(btVector3(0, 0, 0));
      joint->setLinearUpperLimit(btVector3(0, 0, 0));
      j.constraint = std::move(joint);
      break;
    }
    case JointKind::Fixed: j.constraint = std::make_unique<btFixedConstraint>(ra, rb, fa, fb); break;
    case JointKind::Spring: {
      auto spring = std::make_unique<btGeneric6DofSpring2Constraint>(ra, rb, fa, fb);
      // Lower above upper leaves an axis free; the springs pull the linear ones back.
      spring->setLinearLowerLimit(btVector3(1, 1, 1));
      spring->setLinearUpperLimit(btVector3(-1, -1, -1));
      spring->setAngularLowerLimit(btVector3(1, 1, 1));
      spring->setAngularUpperLimit(btVector3(-1, -1, -1));
      for (int i = 0; i < 3; ++i) spring->enableSpring(i, true);
      // Takes the offset between the frames at this moment as the springs' rest position, so the
      // joint starts relaxed.
      spring->setEquilibriumPoint();
      j.constraint = std::move(spring);
      break;
    }
  }
  // The new constraint has none of the settings yet, so the stored copy must not cause the next
  // call to skip them.
  j.settingsApplied = false;
  ApplyJointSettings(j, lastStep);
  // The second argument turns off collisions between the linked bodies, hence the negation.
  world->addConstraint(j.constraint.get(), !comp.enableCollision);
  ++constraintCount;
  // Has to come before a and b are assigned: it removes the joint from the bodies it was listed
  // with and clears both pointers.
  RemoveJointFromBodies(j);
  j.a = a;
  j.b = b;
  if (std::find(a->joints.begin(), a->joints.end(), &j) == a->joints.end()) a->joints.push_back(&j);
  if (b && std::find(b->joints.begin(), b->joints.end(), &j) == b->joints.end()) b->joints.push_back(&j);
  // A sleeping body would not react to the new constraint until something else woke it.
  ra.activate(true);
  if (b) rb.activate(true);
}

// Either pointer may be null. Both are cleared at the end, so a second call does nothing.
void WorldImpl::RemoveJointFromBodies(JointRec& j) {
  for (BodyRec* b : {j.a, j.b})
    if (b) b->joints.erase(std::remove(b->joints.begin(), b->joints.end(), &j), b->joints.end());
  j.a = j.b = nullptr;
}

}  // namespace physics_detail

}  // namespace kp
