/*
 * Checks how a Rigidbody responds to forces, torques, explosions, drag, gravity, constraints,
 * kinematic switches, sleep and changes of mass, often by comparing its velocity with a value
 * worked out by hand. ForceTest supplies a ball without drag or gravity, so that a change in
 * velocity comes from the applied input alone. Impulses and velocity changes can be read back at
 * once, whereas forces and accelerations act over the length of a step and need one to show. Tests
 * that loop over cases destroy their ball at the end of each pass, so the next one starts alone.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/log/LogCapture.h"

namespace kp::testing {
namespace {

// Has to equal the fixture's frame time and fixed step, since the expected values are worked out
// from it.
constexpr float kStep = 0.02f;

// A sphere of mass 2 and radius 0.5 (inertia 0.4 * m * r² = 0.2), no drag, no gravity.
class ForceTest : public ZeroGravityTest {
 protected:
  // Each call spawns a new ball at the same place. Both drags are cleared because they would take
  // away part of the expected change during a step.
  Rigidbody* Ball() {
    Rigidbody* rb = DynamicSphere("Ball", {0, 5, 0}, 0.5f, 2.0f);
    rb->drag = 0;
    rb->angularDrag = 0;
    return rb;
  }
};

struct ForceCase {
  ForceMode mode;
  Vec3 input;
  Vec3 expected;  // change of (angular) velocity over one step
};

TEST_F(ForceTest, EachForceModeChangesVelocityByItsAmount) {
  // With mass 2, Force gives 10 * 0.02 / 2 = 0.1, Acceleration 10 * 0.02 = 0.2, Impulse 10 / 2 = 5
  // and VelocityChange the full 10. The first and third are divided by the mass, the other two are
  // not.
  const ForceCase cases[] = {
      {ForceMode::Force, {10, 0, 0}, {10 * kStep / 2, 0, 0}},
      {ForceMode::Acceleration, {10, 0, 0}, {10 * kStep, 0, 0}},
      {ForceMode::Impulse, {10, 0, -4}, {5, 0, -2}},
      {ForceMode::VelocityChange, {10, 0, -4}, {10, 0, -4}},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* rb = Ball();
    // Starting with some velocity shows that the change is added to it and does not replace it.
    rb->SetVelocity({0, 1, 0});
    rb->AddForce(c.input, c.mode);
    Steps(1);
    ExpectNear(rb->velocity(), c.expected + Vec3(0, 1, 0), 1e-5f);
    // Nothing carries over into the next step.
    Steps(1);
    ExpectNear(rb->velocity(), c.expected + Vec3(0, 1, 0), 1e-5f);
    // Without this the next ball would appear inside this one, and the contact between them would
    // disturb the velocities.
    h.scene().DestroyImmediate(rb->gameObject());
  }
}

TEST_F(ForceTest, EachTorqueModeChangesAngularVelocityByItsAmount) {
  // Inertia 0.2 takes the place of mass: Force gives 1 / 0.2 * 0.02 = 0.1 and Impulse 1 / 0.2 = 5.
  // All results stay below the default limit on angular speed, 7, which would otherwise cut them
  // off.
  const ForceCase cases[] = {
      {ForceMode::Force, {0, 1, 0}, {0, 1 / 0.2f * kStep, 0}},
      {ForceMode::Acceleration, {0, 1, 0}, {0, 1 * kStep, 0}},
      {ForceMode::Impulse, {0, 1, 0}, {0, 1 / 0.2f, 0}},
      {ForceMode::VelocityChange, {0, 1, 0}, {0, 1, 0}},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* rb = Ball();
    rb->AddTorque(c.input, c.mode);
    Steps(1);
    ExpectNear(rb->angularVelocity(), c.expected, 1e-4f);
    h.scene().DestroyImmediate(rb->gameObject());
  }
}

TEST_F(ForceTest, RelativeForcesAndTorquesUseTheBodysAxes) {
  Rigidbody* rb = Ball();
  rb->transform()->SetRotation(Quat::AngleAxis(90, Vec3::up));  // local forward is world right
  // The rotation was set on the transform and no step follows, so the body's axes have to come
  // from the current transform and not from the last simulated pose.
  rb->AddRelativeForce(Vec3::forward * 2, ForceMode::VelocityChange);
  rb->AddRelativeTorque(Vec3::forward * 3, ForceMode::VelocityChange);
  ExpectNear(rb->velocity(), {2, 0, 0}, 1e-5f);
  ExpectNear(rb->angularVelocity(), {3, 0, 0}, 1e-5f);
}

TEST_F(ForceTest, ForceAtAPointAlsoTurnsTheBody) {
  Rigidbody* rb = Ball();
  // An impulse of 2 along z at 0.5 right of the centre: r x J = (0, -1, 0).
  rb->AddForceAtPosition({0, 0, 2}, rb->worldCenterOfMass() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
  // The linear part is the same as for a push at the centre, 2 / 2 = 1. The angular part is 0.5 *
  // 2 = 1 about -y, divided by the inertia 0.2, which gives 5.
  ExpectNear(rb->velocity(), {0, 0, 1}, 1e-5f);
  ExpectNear(rb->angularVelocity(), {0, -1 / 0.2f, 0}, 1e-4f);
}

TEST_F(ForceTest, AngularSpeedIsClampedToMaxAngularVelocity) {
  Rigidbody* rb = Ball();
  rb->AddTorque({0, 100, 0}, ForceMode::VelocityChange);
  Steps(1);
  // 7 is the limit that applies until the test sets its own; the step cuts the requested 100 down
  // to it.
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 7.0f, 1e-4f);
  rb->maxAngularVelocity = 50;
  rb->AddTorque({0, 100, 0}, ForceMode::VelocityChange);
  Steps(1);
  EXPECT_NEAR(rb->angularVelocity().magnitude(), 50.0f, 1e-3f);
}

struct ExplosionCase {
  const char* name;
  Vec3 origin;  // relative to the ball's centre (radius 0.5)
  float force;
  float radius;
  float upwards;
  ForceMode mode;
  Vec3 expected;  // velocity change
};

TEST_F(ForceTest, ExplosionFallsOffWithDistanceToTheClosestPoint) {
  // With the origin lowered by 1, the direction to the ball is (2.5, 1, 0), whose length is
  // sqrt(7.25), about 2.69. This is the inverse of that length and normalises the direction; the
  // strength stays at 5.
  const float up1 = 1 / std::sqrt(2.5f * 2.5f + 1.0f);
  // The force is scaled by 1 - distance / radius, measured to the ball's surface. From x = -2.5
  // the surface is 2 away, so 10 * (1 - 2 / 4) = 5; from -4.5 it is 4 away and nothing is left.
  // Farther out the factor stops at 0 and does not turn the push into a pull.
  const ExplosionCase cases[] = {
      // At the centre the direction is undefined: the push is straight up.
      {"centre", {0, 0, 0}, 10, 4, 0, ForceMode::VelocityChange, {0, 10, 0}},
      // Closest point 2 away: half the force.
      {"half radius", {-2.5f, 0, 0}, 10, 4, 0, ForceMode::VelocityChange, {5, 0, 0}},
      {"on the rim", {-4.5f, 0, 0}, 10, 4, 0, ForceMode::VelocityChange, {0, 0, 0}},
      {"beyond", {-6, 0, 0}, 10, 4, 0, ForceMode::VelocityChange, {0, 0, 0}},
      // The upward modifier lowers the origin by 1 for the direction only.
      {"upward modifier", {-2.5f, 0, 0}, 10, 4, 1, ForceMode::VelocityChange, Vec3(2.5f, 1, 0) * (5 * up1)},
      // Mass 2 halves an impulse.
      {"impulse", {-2.5f, 0, 0}, 10, 4, 0, ForceMode::Impulse, {2.5f, 0, 0}},
      // No radius: the whole force at any distance.
      {"no radius", {-100, 0, 0}, 10, 0, 0, ForceMode::VelocityChange, {10, 0, 0}},
  };
  for (const ExplosionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody* rb = Ball();
    rb->AddExplosionForce(c.force, rb->position() + c.origin, c.radius, c.upwards, c.mode);
    ExpectNear(rb->velocity(), c.expected, 1e-4f);
    h.scene().DestroyImmediate(rb->gameObject());
  }
}

TEST_F(ForceTest, ExplosionMeasuresToTheSurfaceOfLongBodies) {
  // A 4-unit plank whose end is 1 from the blast: 0.75 of the force at radius 4,
  // although its centre is 3 away.
  Rigidbody* plank = DynamicBox("Plank", {0, 0, 0}, {4, 0.2f, 0.2f});
  plank->AddExplosionForce(8, {-3, 0, 0}, 4, 0, ForceMode::VelocityChange);
  // 8 * (1 - 1 / 4) = 6. Measured to the centre it would be 8 * (1 - 3 / 4) = 2.
  ExpectNear(plank->velocity(), {6, 0, 0}, 1e-4f);
}

TEST_F(ForceTest, KinematicBodiesIgnoreForces) {
  Rigidbody* rb = Ball();
  rb->isKinematic = true;
  rb->AddForce({10, 0, 0}, ForceMode::VelocityChange);
  rb->AddTorque({10, 0, 0}, ForceMode::Impulse);
  rb->AddExplosionForce(10, rb->position(), 3, 0, ForceMode::VelocityChange);
  // Stepping also brings out any force that was stored for later instead of being dropped.
  Steps(3);
  ExpectNear(rb->transform()->position(), {0, 5, 0}, 1e-6f);
  ExpectNear(rb->velocity(), {0, 0, 0}, 1e-6f);
}

TEST_F(ForceTest, FrozenRotationStopsSpinAndClearingItFreesTheBody) {
  Rigidbody* rb = DynamicBox("Box", {0, 5, 0});
  rb->angularDrag = 0;
  rb->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  Steps(1);
  ASSERT_GT(rb->angularVelocity().magnitude(), 2.9f);
  rb->constraints = RigidbodyConstraints::FreezeRotation;
  // Runs one step with the constraint in place before the rotation to be kept is recorded.
  Steps(1);
  const Quat frozen = rb->transform()->rotation();
  rb->AddTorque({1, 2, 3}, ForceMode::Impulse);
  // Applied off centre, this impulse would both move and turn the body; the constraint may take
  // away only the turning.
  rb->AddForceAtPosition({0, 0, 5}, rb->position() + Vec3(0.5f, 0, 0), ForceMode::Impulse);
  Steps(5);
  ExpectNear(rb->angularVelocity(), Vec3::zero, 1e-6f);
  EXPECT_LT(Quat::Angle(frozen, rb->transform()->rotation()), 1e-3f);
  EXPECT_GT(rb->velocity().z, 0.1f);  // the linear part still moves it

  rb->constraints = RigidbodyConstraints::None;
  rb->AddTorque({0, 2, 0}, ForceMode::VelocityChange);
  Steps(5);
  // Five steps of 0.02 s at 2 radians per second turn the box by about 0.2 radians, roughly 11
  // degrees.
  EXPECT_GT(Quat::Angle(frozen, rb->transform()->rotation()), 5.0f);
}

TEST_F(PhysicsTest, FrozenPositionAxisKeepsItsCoordinate) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 5, 0});
  rb->constraints = RigidbodyConstraints::FreezePositionY;
  rb->AddForce({3, 0, 0}, ForceMode::VelocityChange);
  // Gravity is on here, so y would drop without the constraint. In these 0.4 s the push of 3
  // carries the ball 1.2 along x if there is no drag.
  Steps(20);
  EXPECT_FLOAT_EQ(rb->transform()->position().y, 5.0f);
  EXPECT_GT(rb->transform()->position().x, 1.0f);
}

TEST_F(PhysicsTest, GravityPullsOnlyBodiesThatUseIt) {
  Rigidbody* falling = DynamicSphere("Falling", {0, 10, 0});
  Rigidbody* floating = DynamicSphere("Floating", {5, 10, 0});
  floating->useGravity = false;
  falling->drag = floating->drag = 0;
  Steps(10);
  // Ten steps of 0.02 s give -9.81 * 0.2 = -1.962. Drag was cleared above because it would reduce
  // this.
  EXPECT_NEAR(falling->velocity().y, -9.81f * 10 * kStep, 1e-4f);
  EXPECT_FLOAT_EQ(floating->transform()->position().y, 10.0f);
  // Switching it on at run time.
  floating->useGravity = true;
  Steps(10);
  // The same figure as for the falling ball: nothing built up during the steps without gravity.
  EXPECT_NEAR(floating->velocity().y, -9.81f * 10 * kStep, 1e-4f);
}

TEST_F(ZeroGravityTest, DragKeepsOneOverOnePlusDragTimesStep) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 0, 0});
  rb->drag = 5;
  rb->SetVelocity({10, 0, 0});
  Steps(1);
  // 10 / (1 + 5 * 0.02) is about 9.09. This form stays positive for any drag, whereas 1 - drag *
  // step would turn negative above a drag of 50 at this step.
  EXPECT_NEAR(rb->velocity().x, 10 / (1 + 5 * kStep), 1e-4f);
  // The same rule at the slow-motion step.
  h.engine().time().SetFixedDeltaTime(0.01f);
  // Frame time and fixed step change together, so that one frame still runs exactly one step.
  h.frameTime = 0.01f;
  const float before = rb->velocity().x;
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, before / (1 + 5 * 0.01f), 1e-4f);
}

TEST_F(PhysicsTest, KinematicSwitchHoldsTheBodyAndReleasesItFromRest) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0});
  rb->drag = 0;
  rb->isKinematic = true;
  Steps(10);
  EXPECT_FLOAT_EQ(rb->transform()->position().y, 10.0f);
  // Moving sideways while kinematic; released, it keeps none of that speed.
  for (int i = 1; i <= 5; ++i) {
    // 0.1 per step of 0.02 s makes 5 units per second, the velocity expected after the loop.
    rb->MovePosition({i * 0.1f, 10, 0});
    Steps(1);
  }
  ASSERT_NEAR(rb->velocity().x, 5.0f, 1e-3f);
  rb->isKinematic = false;
  Steps(1);
  // A single step of gravity, about -0.196, shows that no fall speed was saved up while the body
  // was held.
  EXPECT_NEAR(rb->velocity().y, -9.81f * kStep, 1e-4f);
  EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
  Steps(9);
  // Ten steps of free fall after the release cover about 0.2 units.
  EXPECT_LT(rb->transform()->position().y, 9.9f);
}

TEST_F(ZeroGravityTest, MassIsReadAndABadMassKeepsTheLastGoodOne) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 0, 0}, 0.5f, 4.0f);
  EXPECT_FLOAT_EQ(rb->mass, 4.0f);
  rb->AddForce({4, 0, 0}, ForceMode::Impulse);
  ExpectNear(rb->velocity(), {1, 0, 0}, 1e-5f);
  LogCapture log(LogCapture::Console::Silence);
  // With mass 4 an impulse of 4 adds 1. The zero is turned down with a warning and 4 stays in use,
  // so the velocity goes from 1 to 2.
  rb->mass = 0;
  rb->AddForce({4, 0, 0}, ForceMode::Impulse);
  ExpectNear(rb->velocity(), {2, 0, 0}, 1e-5f);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Ball", "mass"}), 1u);
  // A valid mass counts from the next impulse on, without a step in between: 4 / 2 = 2 is added,
  // which makes 4.
  rb->mass = 2;
  rb->AddForce({4, 0, 0}, ForceMode::Impulse);
  ExpectNear(rb->velocity(), {4, 0, 0}, 1e-5f);
}

TEST_F(PhysicsTest, NoStepsAtTimeScaleZeroAndHalfStepsInSlowMotion) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0});
  rb->drag = 0;
  h.frameTime = 1.0f / 60.0f;
  // At scale 0 no scaled time passes, so thirty frames must not produce a single fixed step.
  h.engine().time().SetTimeScale(0);
  Steps(30);
  EXPECT_FLOAT_EQ(rb->transform()->position().y, 10.0f);
  EXPECT_FLOAT_EQ(rb->velocity().y, 0.0f);
  // Slow motion: 0.01 s steps of scaled time.
  h.engine().time().SetTimeScale(0.5f);
  h.engine().time().SetFixedDeltaTime(0.01f);
  // At scale 0.5 a frame of 0.02 s yields 0.01 s of scaled time, exactly one fixed step.
  h.frameTime = 0.02f;
  Steps(10);  // 0.1 s of scaled time: ten steps of 0.01
  EXPECT_NEAR(rb->velocity().y, -9.81f * 0.1f, 1e-4f);
}

TEST_F(PhysicsTest, BodiesFallAsleepAtRestAndWakeWhenPushed) {
  Floor();
  // Placed half its height above the floor's top, so it starts out in contact and has nowhere to
  // fall.
  Rigidbody* rb = DynamicBox("Box", {0, 0.5f, 0});
  EXPECT_TRUE(h.RunUntil([&] { return rb->IsSleeping(); }, 5.0));
  rb->AddForce({0, 3, 0}, ForceMode::VelocityChange);
  // Checked before any step: the push itself has to wake the body.
  EXPECT_FALSE(rb->IsSleeping());
  Steps(1);
  EXPECT_GT(rb->transform()->position().y, 0.5f);
  // A zero threshold keeps it awake.
  rb->sleepThreshold = 0;
  // Gives the box time to drop back onto the floor and settle there.
  h.RunSeconds(4);
  EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, SetPositionAndRotationTeleportAndKeepVelocity) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0});
  rb->useGravity = false;
  rb->SetVelocity({1, 0, 0});
  rb->SetPosition({5, 5, 5});
  rb->SetRotation(Quat::AngleAxis(30, Vec3::up));
  // Read back before a step, so the teleport has to show at once. The step then carries the ball 1
  // * 0.02 further from the new place.
  ExpectNear(rb->position(), {5, 5, 5}, 1e-6f);
  Steps(1);
  ExpectNear(rb->transform()->position(), {5 + kStep, 5, 5}, 1e-5f);
  EXPECT_LT(Quat::Angle(rb->transform()->rotation(), Quat::AngleAxis(30, Vec3::up)), 0.01f);
  ExpectNear(rb->velocity(), {1, 0, 0}, 1e-5f);
}

TEST_F(PhysicsTest, WithoutAWorldBodiesAreInert) {
  // The world goes before the ball is created, so the body has nothing to register with. Forces
  // and steps must then leave it exactly as it is, hence the tolerance of 0 below.
  world.reset();
  Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0});
  rb->AddForce({0, 100, 0}, ForceMode::VelocityChange);
  Steps(10);
  ExpectNear(rb->transform()->position(), {0, 10, 0}, 0);
  ExpectNear(rb->velocity(), Vec3::zero, 0);
}

TEST_F(PhysicsTest, AWorldCreatedLaterTakesInEnabledBodies) {
  world.reset();
  Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0});
  // This world is built after the ball, so it has to find bodies that are already enabled. The
  // count is read before any step, which shows that this happens during construction.
  world = std::make_unique<PhysicsWorld>(h.engine());
  EXPECT_EQ(world->bodyCount(), 1);
  Steps(10);
  EXPECT_LT(rb->transform()->position().y, 10.0f);
}

}  // namespace
}  // namespace kp::testing
