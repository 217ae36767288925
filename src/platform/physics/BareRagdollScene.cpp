/*
 * Builds a Bullet world with a fixed floor and one copy of a ragdoll template per root position,
 * then advances it one fixed step per call. Impl owns the world and everything in it. Its
 * AddRagdoll puts bodies into the world at once but only collects the joints; the scene's
 * constructor adds those after the last ragdoll is built.
 */
#include "platform/physics/BareRagdollScene.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace kp {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
// A collider's default friction.
constexpr float kFriction = 0.6f;

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

// The rotation Quat::Euler gives: z first, then x, then y.
btQuaternion Euler(Vec3 degrees) {
  const btQuaternion qx(btVector3(1, 0, 0), degrees.x * kDegToRad);
  const btQuaternion qy(btVector3(0, 1, 0), degrees.y * kDegToRad);
  const btQuaternion qz(btVector3(0, 0, 1), degrees.z * kDegToRad);
  return qy * qx * qz;
}

btVector3 Unit(Vec3 v) { return Bt(v).normalized(); }

btVector3 Perpendicular(const btVector3& n) {
  // The helper axis must not be nearly parallel to n, or the cross product would almost vanish.
  // Within about 26 degrees of x it switches to y: n = (1, 0, 0) gives (0, 0, 1). n has to be of
  // unit length for the 0.9 test to hold.
  const btVector3 other = std::fabs(n.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
  return n.cross(other).normalized();
}

btMatrix3x3 Columns(const btVector3& x, const btVector3& y, const btVector3& z) {
  // Bullet's constructor takes the numbers row by row, so the vectors are interleaved to end up as
  // columns. The matrix then maps the joint's x, y and z axes onto them.
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

btScalar Damping(float drag, float step) {
  if (drag <= 0) return 0;
  const double kept = 1.0 / (1.0 + static_cast<double>(drag) * step);
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(kept, 1.0 / step), 0.0, 1.0));
}

}  // namespace

// The order of the members matters. The world is built from pointers to the four objects above it,
// and destruction runs backwards: joints go before the bodies they refer to, and bodies before
// their shapes.
struct BareRagdollScene::Impl {
  float step;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints;
  std::unique_ptr<btCollisionObject> floor;
  btRigidBody* firstRoot = nullptr;

  Impl(float s, int iterations) : step(s) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = iterations;
    // Bullet takes half extents, so this box is 1 high, and centring it at y = -0.5 puts its top
    // at 0.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)));
    floor = std::make_unique<btCollisionObject>();
    floor->setCollisionShape(shapes.back().get());
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor->setFriction(kFriction);
    world.addCollisionObject(floor.get());
  }

  // The owning vectors are freed before the world is, so everything is taken out first and the
  // world is not left with dangling pointers. Joints leave before the bodies they connect.
  ~Impl() {
    for (auto& c : constraints) world.removeConstraint(c.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(floor.get());
  }

  // Works with two frames per segment: objectPose is the segment's pose in the world, and com the
  // offset from there to the collider's centre, where Bullet has the body's origin. Parent names
  // must exist in the template, since at() throws on an unknown one.
  void AddRagdoll(const RagdollTemplate& r, Vec3 root) {
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < r.segments.size(); ++i) byName[r.segments[i].name] = i;
    std::vector<btTransform> objectPose(r.segments.size());
    std::vector<btRigidBody*> body(r.segments.size(), nullptr);
    std::vector<btTransform> com(r.segments.size());
    std::vector<bool> done(r.segments.size(), false);
    // Parents before children.
    for (size_t pass = 0; pass < r.segments.size(); ++pass)
      for (size_t i = 0; i < r.segments.size(); ++i) {
        const RagdollSegment& s = r.segments[i];
        if (done[i]) continue;
        const bool isRoot = s.parent.empty();
        const size_t p = isRoot ? 0 : byName.at(s.parent);
        // A segment waits for a later pass until its parent is placed. Listed as hand, forearm,
        // arm, the arm is placed in the first pass, the forearm in the second and the hand in the
        // third.
        if (!isRoot && !done[p]) continue;
        const btTransform parent = isRoot ? btTransform(btQuaternion::getIdentity(), Bt(root)) : objectPose[p];
        objectPose[i] = parent * btTransform(Euler(s.rotation), Bt(s.position));

        std::unique_ptr<btCollisionShape> shape;
        switch (s.shape) {
          case RagdollShape::Capsule: {
            // The template's height includes the caps, while Bullet wants only the part between
            // them: radius 0.1 and height 0.5 leave 0.3. The minimum keeps that from going
            // negative; at zero the capsule is a sphere.
            const float h = std::max(s.height, 2 * s.radius);
            if (s.direction == 0) shape = std::make_unique<btCapsuleShapeX>(s.radius, h - 2 * s.radius);
            else if (s.direction == 1) shape = std::make_unique<btCapsuleShape>(s.radius, h - 2 * s.radius);
            else shape = std::make_unique<btCapsuleShapeZ>(s.radius, h - 2 * s.radius);
            break;
          }
          case RagdollShape::Box: shape = std::make_unique<btBoxShape>(Bt(s.size) * 0.5f); break;
          case RagdollShape::Sphere: shape = std::make_unique<btSphereShape>(s.radius); break;
        }
        com[i] = btTransform(btQuaternion::getIdentity(), Bt(s.center));
        btVector3 inertia;
        shape->calculateLocalInertia(1.0f, inertia);
        // Inertia grows in proportion to mass, so the value for a mass of 1 can simply be
        // multiplied.
        inertia *= s.mass;
        btRigidBody::btRigidBodyConstructionInfo info(s.mass, nullptr, shape.get(), inertia);
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setWorldTransform(objectPose[i] * com[i]);
        // The body was constructed at the identity pose, so the interpolation pose has to be moved
        // along with the actual one.
        rb->setInterpolationWorldTransform(objectPose[i] * com[i]);
        rb->setDamping(Damping(r.drag, step), Damping(r.angularDrag, step));
        rb->setFriction(kFriction);
        rb->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(rb.get());
        body[i] = rb.get();
        if (isRoot && !firstRoot) firstRoot = rb.get();
        // Only ownership moves here; the shape and the body stay where they are in memory, so the
        // raw pointers taken above remain valid.
        shapes.push_back(std::move(shape));
        bodies.push_back(std::move(rb));

        if (!isRoot) {
          // Joint frame in this segment's object space, then in each body's frame.
          const btVector3 axis = Unit(s.jointAxis);
          btMatrix3x3 basis;
          if (s.joint == RagdollJointKind::Hinge) {
            const btVector3 y = Perpendicular(axis);
            // The hinge axis becomes the joint's x axis, which carries the twist limits. The other
            // two only complete a right-handed frame.
            basis = Columns(axis, y, axis.cross(y));
          } else if (s.joint == RagdollJointKind::Character) {
            btVector3 swing = Unit(s.swingAxis);
            // Removes the part of the swing axis that lies along the twist axis, so the frame is
            // orthogonal: with axis (1, 0, 0), a swing of (0.6, 0.8, 0) becomes (0, 1, 0). The two
            // must not be parallel, or nothing is left to normalise.
            swing = (swing - axis * swing.dot(axis)).normalized();
            basis = Columns(axis, swing.cross(axis), swing);
          } else {
            basis.setIdentity();
          }
          const btTransform inObject(basis, Bt(s.jointAnchor));
          const btTransform jointPose = objectPose[i] * inObject;
          const btTransform inParentObject = objectPose[p].inverse() * jointPose;
          // The same joint pose is written in each body's own frame, so both frames coincide at
          // the start and the joint begins without error. Undoing com accounts for the body's
          // origin: an anchor at (0, 0, 0) with the centre at (0, 0.2, 0) becomes (0, -0.2, 0).
          const btTransform fa = com[i].inverse() * inObject;
          const btTransform fb = com[p].inverse() * inParentObject;
          std::unique_ptr<btTypedConstraint> c;
          if (s.joint == RagdollJointKind::Fixed) {
            c = std::make_unique<btFixedConstraint>(*body[i], *body[p], fa, fb);
          } else {
            auto j = std::make_unique<btGeneric6DofSpring2Constraint>(*body[i], *body[p], fa, fb);
            // Equal lower and upper limits lock an axis, so the segments cannot drift apart. A
            // hinge locks y and z rotation in the same way below.
            j->setLinearLowerLimit(btVector3(0, 0, 0));
            j->setLinearUpperLimit(btVector3(0, 0, 0));
            if (s.joint == RagdollJointKind::Hinge) {
              j->setAngularLowerLimit(btVector3(s.lowTwistLimit * kDegToRad, 0, 0));
              j->setAngularUpperLimit(btVector3(s.highTwistLimit * kDegToRad, 0, 0));
            } else {
              // The swing axis is the frame's z, so swing1 limits z and swing2 limits y. The y
              // angle is the middle one of the three Euler angles and is only well defined within
              // 90 degrees, hence the cap: 120 becomes 88.
              const float s1 = s.swing1Limit * kDegToRad, s2 = std::min(s.swing2Limit, 88.0f) * kDegToRad;
              j->setAngularLowerLimit(btVector3(s.lowTwistLimit * kDegToRad, -s2, -s1));
              j->setAngularUpperLimit(btVector3(s.highTwistLimit * kDegToRad, s2, s1));
            }
            c = std::move(j);
          }
          constraints.push_back(std::move(c));
        }
        done[i] = true;
      }
  }
};

BareRagdollScene::BareRagdollScene(const RagdollTemplate& ragdoll, const std::vector<Vec3>& roots, float step,
                                   int solverIterations)
    : impl_(std::make_unique<Impl>(step, solverIterations)) {
  for (Vec3 r : roots) impl_->AddRagdoll(ragdoll, r);
  // Bodies first, then joints: the order in which the world holds them sets
  // the solver's order, and so the motion.
  for (auto& c : impl_->constraints) impl_->world.addConstraint(c.get(), true);
}

BareRagdollScene::~BareRagdollScene() = default;

// Passing the same length as elapsed time and as fixed step makes Bullet run one step per call,
// with no time left over to interpolate.
void BareRagdollScene::Step() { impl_->world.stepSimulation(impl_->step, 1, impl_->step); }

int BareRagdollScene::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int BareRagdollScene::constraintCount() const { return static_cast<int>(impl_->constraints.size()); }
// Measures the body's origin, which is the centre of the root's collider and not the segment's own
// position. It is 0 when there is no ragdoll.
float BareRagdollScene::firstRootHeight() const {
  return impl_->firstRoot ? impl_->firstRoot->getWorldTransform().getOrigin().y() : 0.0f;
}

}  // namespace kp
