/*
 * Prints how far jointed bodies turn over time when they are spun against their limits in zero
 * gravity. Each case creates a limb or bar, joins it to the world, gives it one spin and writes an
 * angle every third step, so 60 steps give 20 values over 1.2 s. Nothing is asserted: the output
 * is meant to be read.
 */
#include <cmath>
#include "PhysicsFixture.h"
#include "platform/physics/CharacterJoint.h"
namespace kp::testing {
namespace {
// Projects the rotation's vector part on the unit axis and doubles the half angle. A 90 degree
// turn gives 0.707 for both arguments, hence 45, then 90.
float TwistAbout(Quat q, Vec3 axis) {
  const Vec3 v(q.x, q.y, q.z);
  return 2.0f * std::atan2(Vec3::Dot(v, axis), q.w) * 180.0f / 3.14159265f;
}
TEST_F(ZeroGravityTest, DebugTwist) {
  for (auto lim : {std::pair{-30.f, 30.f}, std::pair{-10.f, 60.f}})
  for (float torque : {6.0f, -6.0f}) {
    Rigidbody* limb = DynamicBox("Limb", {0, 0, 0}, {0.2f, 1, 0.2f});
    limb->angularDrag = 0;
    auto* joint = limb->gameObject()->AddComponent<CharacterJoint>();
    joint->anchor = {0, 0.5f, 0};
    joint->axis = Vec3::up;
    joint->swingAxis = Vec3::forward;
    joint->lowTwistLimit = lim.first;
    joint->highTwistLimit = lim.second;
    limb->AddTorque(Vec3::up * torque, ForceMode::VelocityChange);
    printf("lim %g %g torque %g:", lim.first, lim.second, torque);
    for (int i = 0; i < 60; ++i) { Steps(1); if (i % 3 == 0) printf(" %.1f", TwistAbout(limb->transform()->rotation(), Vec3::up)); }
    printf("\n");
    h.scene().DestroyImmediate(limb->gameObject());
  }
}
}
}
#include "platform/physics/HingeJoint.h"
namespace kp::testing { namespace {
TEST_F(ZeroGravityTest, DebugSwing) {
  // The first spin is about swingAxis, the second about the remaining axis, so each meets a
  // different swing limit.
  for (Vec3 axis : {Vec3::forward, Vec3::right}) {
  Rigidbody* limb = DynamicBox("Limb", {0, 0, 0}, {0.2f, 1, 0.2f});
  limb->angularDrag = 0;
  auto* joint = limb->gameObject()->AddComponent<CharacterJoint>();
  joint->anchor = {0, 0.5f, 0};
  joint->axis = Vec3::up;
  joint->swingAxis = Vec3::forward;
  joint->swing1Limit = 20;
  joint->swing2Limit = 50;
  limb->AddTorque(axis * 4, ForceMode::VelocityChange);
    printf("swing about %g %g %g:", axis.x, axis.y, axis.z);
    for (int i = 0; i < 60; ++i) { Steps(1); if (i % 3 == 0) printf(" %.1f", Vec3::Angle(limb->transform()->up(), Vec3::up)); }
    printf("\n");
    // Removes the limb so the next one does not start inside it.
    h.scene().DestroyImmediate(limb->gameObject());
  }
}
TEST_F(ZeroGravityTest, DebugHinge) {
  Rigidbody* bar = DynamicBox("Bar", {0, 0, 0}, {0.2f, 2, 0.2f});
  bar->angularDrag = 0;
  auto* hinge = bar->gameObject()->AddComponent<HingeJoint>();
  hinge->anchor = {0, 1, 0};
  hinge->axis = Vec3::forward;
  hinge->useLimits = true;
  hinge->limits.min = -10; hinge->limits.max = 45;
  bar->AddTorque(Vec3::forward * 20, ForceMode::VelocityChange);
  printf("hinge:");
  for (int i = 0; i < 60; ++i) { Steps(1); if (i % 3 == 0) printf(" %.1f", hinge->angle()); }
  printf("\n");
}
}}
