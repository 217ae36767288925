/*
 * Checks that joints hold, limit, release and break as bodies move and as bodies, joints and their
 * settings change at run time. A test adds a joint to a body's object, sets its fields, and steps
 * the world; the joint takes effect in a step, so the world's joint count is read after one.
 * Losing a body takes effect at once, without a step. Results are read from transforms, the
 * joint's own state and that count. A joint with no connected body holds its object to the world.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/engine/Engine.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/SpringJoint.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace kp::testing {
namespace {

// The angle in degrees that `q` turns about the unit `axis` (its twist part).
float TwistAbout(Quat q, Vec3 axis) {
  // With w at or above zero the result lies between -180 and 180, so turns to either side of zero
  // keep their sign.
  const Vec3 v(q.x, q.y, q.z);
  const float along = Vec3::Dot(v, axis);
  return 2.0f * std::atan2(along, q.w) * 180.0f / 3.14159265f;
}

TEST_F(PhysicsTest, HingeAddedAtRunTimePinsABodyToAStaticWall) {
  SceneObject* wall = StaticBox("Wall", {0, 2, 0}, {1, 4, 4});
  Rigidbody* part = DynamicBox("Part", {0.8f, 3, 0}, {0.6f, 0.6f, 0.6f});
  Steps(5);  // falling
  ASSERT_LT(part->velocity().y, -0.5f);
  auto* hinge = part->gameObject()->AddComponent<HingeJoint>();
  hinge->anchor = {-0.3f, 0, 0};  // the face against the wall
  hinge->axis = Vec3::right;
  // A static collider has no Rigidbody, so this is null.
  hinge->connectedBody = wall->GetComponent<BoxCollider>()->attachedRigidbody();  // none: the world
  part->constraints = RigidbodyConstraints::FreezeRotation;
  // Clears the speed gained in the five falling steps, so the joint starts with a body at rest.
  part->SetVelocity(Vec3::zero);
  Steps(1);
  EXPECT_EQ(world->jointCount(), 1);
  EXPECT_TRUE(hinge->isConnected());
  // Taken after the joint has connected, because the part has already fallen about 0.06 from its
  // starting height of 3.
  const Vec3 pinned = part->transform()->position();
  h.RunSeconds(2);
  ExpectNear(part->transform()->position(), pinned, 0.02f);
}

TEST_F(PhysicsTest, HingeConnectedAfterAddComponentFollowsItsBody) {
  Rigidbody* wall = DynamicBox("MovingWall", {0, 2, 0}, {1, 4, 4});
  wall->isKinematic = true;
  Rigidbody* part = DynamicBox("Part", {0.8f, 3, 0}, {0.6f, 0.6f, 0.6f});
  auto* hinge = part->gameObject()->AddComponent<HingeJoint>();
  hinge->anchor = {-0.3f, 0, 0};
  hinge->connectedBody = wall;  // set after the joint was enabled
  // The wall takes 1 s to move 3 units along z. The remaining 0.5 s of the run lets the part
  // settle before its place is compared.
  TweenMove(h.engine().tweens(), *wall->transform(), {0, 2, 3}, 1.0f);
  h.RunSeconds(1.5);
  EXPECT_NEAR(part->transform()->position().z, 3.0f, 0.05f);
  EXPECT_NEAR(part->transform()->position().x, 0.8f, 0.05f);
}

// A bar hanging from a world hinge at its top, turning about z.
class HingeLimitTest : public ZeroGravityTest {
 protected:
  // The anchor is the top end of a bar 2 units long, and with no angular drag only the hinge slows
  // the spin. The limits are set before the first step.
  HingeJoint* Bar(float min, float max) {
    bar = DynamicBox("Bar", {0, 0, 0}, {0.2f, 2, 0.2f});
    bar->angularDrag = 0;
    auto* hinge = bar->gameObject()->AddComponent<HingeJoint>();
    hinge->anchor = {0, 1, 0};
    hinge->axis = Vec3::forward;
    hinge->useLimits = true;
    hinge->limits.min = min;
    hinge->limits.max = max;
    return hinge;
  }
  // Set by Bar(), so it is null until a test calls that.
  Rigidbody* bar = nullptr;
};

TEST_F(HingeLimitTest, AngleFollowsTheAxisAndStopsAtEachLimit) {
  HingeJoint* hinge = Bar(-10, 45);
  Steps(1);
  EXPECT_NEAR(hinge->angle(), 0.0f, 0.1f);
  // Turning as AngleAxis(+, axis) does reads positive and stops at max. (About
  // the pivot the bar turns at a quarter of the spin given about its centre.)
  bar->AddTorque(Vec3::forward * 20, ForceMode::VelocityChange);
  // A quarter of 20 rad/s is 5 rad/s, about 286 degrees a second. Two steps of 0.02 s give some 11
  // degrees: past the 5 checked, still well short of the limit at 45.
  Steps(2);
  EXPECT_GT(hinge->angle(), 5.0f);
  EXPECT_GT(TwistAbout(bar->transform()->rotation(), Vec3::forward), 5.0f);
  h.RunSeconds(1);
  EXPECT_NEAR(hinge->angle(), 45.0f, 3.0f);
  // Stops whatever motion is left from reaching the upper limit, so the push back starts from
  // rest.
  bar->SetAngularVelocity(Vec3::zero);
  bar->SetVelocity(Vec3::zero);
  bar->AddTorque(Vec3::back * 20, ForceMode::VelocityChange);
  h.RunSeconds(1);
  EXPECT_NEAR(hinge->angle(), -10.0f, 3.0f);
  // Compares the joint's own reading with the real rotation, which would show a sign or zero point
  // that differs between them.
  EXPECT_NEAR(TwistAbout(bar->transform()->rotation(), Vec3::forward), -10.0f, 3.0f);
  // The pivot stayed put.
  ExpectNear(bar->transform()->TransformPoint({0, 1, 0}), {0, 1, 0}, 0.02f);
}

TEST_F(ZeroGravityTest, CharacterJointKeepsTwistWithinUnevenLimits) {
  // One spin for each direction. As the limits differ in size, a joint that swapped or mirrored
  // them would stop near 10 or -60 and fail.
  for (float torque : {6.0f, -6.0f}) {
    SCOPED_TRACE(torque);
    Rigidbody* limb = DynamicBox("Limb", {0, 0, 0}, {0.2f, 1, 0.2f});
    limb->angularDrag = 0;
    auto* joint = limb->gameObject()->AddComponent<CharacterJoint>();
    joint->anchor = {0, 0.5f, 0};
    joint->axis = Vec3::up;
    joint->swingAxis = Vec3::forward;
    joint->lowTwistLimit = -10;
    joint->highTwistLimit = 60;
    limb->AddTorque(Vec3::up * torque, ForceMode::VelocityChange);
    h.RunSeconds(1.5);
    const float twist = TwistAbout(limb->transform()->rotation(), Vec3::up);
    EXPECT_NEAR(twist, torque > 0 ? 60.0f : -10.0f, 4.0f);
    h.scene().DestroyImmediate(limb->gameObject());
  }
}

TEST_F(ZeroGravityTest, CharacterJointLimitsSwingAboutEachAxis) {
  // Swing about swingAxis (z) stops at swing1Limit; about the third axis (x) at swing2Limit.
  for (auto [spin, limit] : {std::pair{Vec3::forward, 20.0f}, std::pair{Vec3::right, 50.0f}}) {
    SCOPED_TRACE(limit);
    Rigidbody* limb = DynamicBox("Limb", {0, 0, 0}, {0.2f, 1, 0.2f});
    limb->angularDrag = 0;
    auto* joint = limb->gameObject()->AddComponent<CharacterJoint>();
    joint->anchor = {0, 0.5f, 0};
    joint->axis = Vec3::up;
    joint->swingAxis = Vec3::forward;
    joint->swing1Limit = 20;
    joint->swing2Limit = 50;
    // The limb turns about its end, which leaves about a quarter of the spin: some 1 rad/s, or 59
    // degrees a second. The wider limit of 50 is thus reached after about 0.85 s, well within the
    // run.
    limb->AddTorque(spin * 4, ForceMode::VelocityChange);
    h.RunSeconds(1.5);
    EXPECT_NEAR(Vec3::Angle(limb->transform()->up(), Vec3::up), limit, 2.0f);
    h.scene().DestroyImmediate(limb->gameObject());
  }
}

TEST_F(PhysicsTest, RemovingABodyRemovesTheJointsThatHoldItFirst) {
  // A kinematic hook, a link hinged to it, and a weight hinged to the link.
  Rigidbody* hook = DynamicBox("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
  hook->isKinematic = true;
  Rigidbody* link = DynamicBox("Link", {0, 4.5f, 0}, {0.2f, 0.8f, 0.2f});
  Rigidbody* weight = DynamicBox("Weight", {0, 3.9f, 0}, {0.4f, 0.4f, 0.4f});
  // The joint sits on the hanging body and the anchor is in that body's space, here its top face,
  // which touches the underside of the body above.
  auto hang = [](Rigidbody* body, Rigidbody* on, Vec3 anchor) {
    auto* j = body->gameObject()->AddComponent<HingeJoint>();
    j->anchor = anchor;
    j->connectedBody = on;
    return j;
  };
  hang(link, hook, {0, 0.4f, 0});
  HingeJoint* weightJoint = hang(weight, link, {0, 0.2f, 0});
  h.RunSeconds(0.5);
  ASSERT_EQ(world->jointCount(), 2);
  ASSERT_NEAR(weight->transform()->position().y, 3.9f, 0.05f);

  // The link owns one joint and is the connected body of the other, so both must go with it. The
  // count is read with no step between.
  h.scene().DestroyImmediate(link->gameObject());
  EXPECT_EQ(world->jointCount(), 0);
  EXPECT_FALSE(weightJoint->isConnected());
  h.RunSeconds(0.5);
  // Half a second of free fall is about 1.2 units, from 3.9 to 2.7.
  EXPECT_LT(weight->transform()->position().y, 3.0f);  // falls free
  EXPECT_EQ(world->jointCount(), 0);                   // and its joint stays inactive
}

TEST_F(PhysicsTest, JointWaitsWhileItsConnectedBodyIsDisabled) {
  Rigidbody* hook = DynamicBox("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
  hook->isKinematic = true;
  Rigidbody* weight = DynamicBox("Weight", {0, 4.5f, 0}, {0.4f, 0.4f, 0.4f});
  auto* joint = weight->gameObject()->AddComponent<FixedJoint>();
  joint->connectedBody = hook;
  Steps(2);
  ASSERT_EQ(world->jointCount(), 1);
  // Disabling the hook drops the joint at once, but enabling it again brings the joint back only
  // with the next step.
  hook->SetEnabled(false);
  EXPECT_EQ(world->jointCount(), 0);
  Steps(10);
  const float dropped = weight->transform()->position().y;
  // Ten steps of free fall come to about 0.2 units, so 4.45 is clearly passed.
  EXPECT_LT(dropped, 4.45f);
  hook->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(world->jointCount(), 1);
  // Held again, with the rest pose it was made with.
  h.RunSeconds(1);
  EXPECT_NEAR(weight->transform()->position().y, 4.5f, 0.05f);
}

TEST_F(ZeroGravityTest, FixedJointMovesTwoBodiesAsOne) {
  Rigidbody* a = DynamicBox("A", {0, 0, 0});
  Rigidbody* b = DynamicBox("B", {1.5f, 0.5f, 0});
  auto* joint = b->gameObject()->AddComponent<FixedJoint>();
  joint->connectedBody = a;
  Steps(1);
  a->AddForceAtPosition({0, 0, 10}, a->position() + Vec3(0, 0.5f, 0), ForceMode::Impulse);
  h.RunSeconds(1);
  // Undoes A's rotation to express B's place in A's frame. The push is off centre and turns the
  // pair, so the plain difference of positions would change even with a rigid joint.
  const Vec3 offset = Quat::Inverse(a->transform()->rotation()) * (b->transform()->position() - a->transform()->position());
  ExpectNear(offset, {1.5f, 0.5f, 0}, 0.03f);
  EXPECT_GT(a->transform()->position().z, 1.0f);
}

TEST_F(PhysicsTest, JointBreaksUnderMoreThanItsBreakForce) {
  struct Case {
    float breakForce;
    bool breaks;
  };
  // The weight pulls with 2 * 9.81 = 19.6 N, which lies between the two break forces.
  for (Case c : {Case{5, true}, Case{200, false}}) {
    SCOPED_TRACE(c.breakForce);
    // A 2 kg weight held by a fixed joint to the world: about 20 N.
    Rigidbody* weight = DynamicBox("Weight", {0, 5, 0}, Vec3::one, 2);
    auto* joint = weight->gameObject()->AddComponent<FixedJoint>();
    joint->breakForce = c.breakForce;
    h.RunSeconds(0.5);
    // Asked of the object and not through the joint pointer, because a broken joint is removed
    // from its object.
    EXPECT_EQ(weight->GetComponent<FixedJoint>() == nullptr, c.breaks);
    EXPECT_EQ(weight->transform()->position().y < 4.5f, c.breaks);
    h.scene().DestroyImmediate(weight->gameObject());
  }
}

TEST_F(PhysicsTest, SpringJointSettlesWhereTheSpringHoldsTheWeight) {
  Rigidbody* weight = DynamicBox("Weight", {0, 5, 0}, {0.3f, 0.3f, 0.3f}, 1);
  weight->drag = 1;
  auto* spring = weight->gameObject()->AddComponent<SpringJoint>();
  spring->spring = 100;
  spring->damper = 5;
  // Long enough for the damper and the drag to still the swing before the height is compared; 9.81
  // / 100 puts the rest height near 4.90.
  h.RunSeconds(4);
  // m g / k below the rest offset.
  EXPECT_NEAR(weight->transform()->position().y, 5 - 9.81f / 100, 0.02f);
}

TEST_F(PhysicsTest, JointWithoutABodyWarnsOnce) {
  LogCapture log(LogCapture::Console::Silence);
  SceneObject* o = Object("Loose", {0, 0, 0});
  auto* j = o->AddComponent<HingeJoint>();
  // Three steps give the joint several chances to warn again, so a count of one shows it does not
  // repeat itself.
  Steps(3);
  EXPECT_FALSE(j->isConnected());
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Loose", "Rigidbody"}), 1u);
}

}  // namespace
}  // namespace kp::testing

namespace kp::testing {
namespace {

TEST_F(PhysicsTest, SwitchingAJointedBodyToDynamicKeepsItsJoints) {
  // A hostage's limb held kinematic, then let go: it swings on its joint at once.
  Rigidbody* hook = DynamicBox("Hook", {0, 5, 0}, {0.2f, 0.2f, 0.2f});
  hook->isKinematic = true;
  Rigidbody* limb = DynamicBox("Limb", {0, 4.5f, 0}, {0.2f, 0.8f, 0.2f});
  limb->isKinematic = true;
  auto* joint = limb->gameObject()->AddComponent<FixedJoint>();
  joint->connectedBody = hook;
  Steps(2);
  ASSERT_EQ(world->jointCount(), 1);
  limb->isKinematic = false;
  // Checked after every step, as a joint lost for one step could be missed later. A single step of
  // free fall is only about 0.004 units, within the height's tolerance, so the count is what would
  // reveal it.
  for (int i = 0; i < 10; ++i) {
    Steps(1);
    EXPECT_EQ(world->jointCount(), 1);
    EXPECT_NEAR(limb->transform()->position().y, 4.5f, 0.01f);
  }
}

}  // namespace
}  // namespace kp::testing
