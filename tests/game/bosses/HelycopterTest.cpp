/*
 * Moves vehicles built in code frame by frame and compares their motion with values worked out by
 * hand. MakeVehicle wires the parts together; idle motion then starts by itself, while departure
 * waits for RunHelicopter. The type decides what moves: the helicopter and the space ship are
 * followed by the height of their root, the ship by the position and turn of its body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bosses/Helycopter.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/testing/Harness.h"
#include "platform/tween/TweenManager.h"

namespace kp::test {
namespace {

// Turn about world y of a transform, degrees in (-180, 180].
float Yaw(const Transform& t) {
  // Facing +z gives 0 and facing +x gives 90, so a positive yaw turns from z toward x.
  const Vec3 f = t.rotation() * Vec3::forward;
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}
// Turn about world z, degrees in (-180, 180].
float Roll(const Transform& t) {
  const Vec3 r = t.rotation() * Vec3::right;
  return std::atan2(r.y, r.x) * Mathf::Rad2Deg;
}
// `to` - `from` wrapped into (-180, 180].
float Turned(float from, float to) { return Mathf::DeltaAngle(from, to); }

class HelycopterTest : public ::testing::Test {
 protected:
  // The destructor's body runs before h is destroyed, so the vehicles are taken down while the
  // engine still exists.
  ~HelycopterTest() override { h.scene().DestroyAll(); }

  // A vehicle of `type` at `position` with a body, two main rotors, a tail
  // rotor, a door and two engine flames.
  Helycopter* MakeVehicle(TransportType type, Vec3 position = {0, 0, 60}) {
    // The root stays under construction until its type and parts are set, so the vehicle does not
    // start with empty fields.
    SceneObject* root = h.scene().CreateObjectUnderConstruction("Vehicle");
    root->transform()->SetPosition(position);
    auto* vehicle = root->AddComponent<Helycopter>();
    vehicle->transportType = type;
    SceneObject* body = h.scene().CreateObjectUnderConstruction("Body", root->transform());
    vehicle->body = body;
    vehicle->vanesUp = {h.scene().CreateObjectUnderConstruction("RotorTop", body->transform()),
                        h.scene().CreateObjectUnderConstruction("RotorLow", body->transform())};
    vehicle->vaneBack = h.scene().CreateObjectUnderConstruction("RotorTail", body->transform());
    SceneObject* door = h.scene().CreateObjectUnderConstruction("Door", body->transform());
    // The door test expects y to drop from 1.2 to 0 and x to slide from 0.4 to 0.35.
    door->transform()->SetLocalPosition({0.4f, 1.2f, -1});
    vehicle->door = door;
    for (int i = 0; i < 2; ++i) {
      SceneObject* flame = h.scene().CreateObjectUnderConstruction("Flame", body->transform());
      auto* particles = flame->AddComponent<ParticleSystem>();
      particles->emission.rateOverTime = 0;
      vehicle->fireFXs.emplace_back(particles);
    }
    h.scene().FinishConstruction(root);
    return vehicle;
  }

  Harness h;
};

// One turn in 0.85 s is about 7.06 degrees a frame at 60 frames per second. The tail rotor turns
// once in 0.1 s, which is 60 degrees a frame.
constexpr float kRotorDegreesPerFrame = 360.0f / 0.85f / 60.0f;
constexpr float kTailDegreesPerFrame = 360.0f / 0.1f / 60.0f;

TEST_F(HelycopterTest, TheHelicoptersRotorsTurnSteadilyFromTheStartAndTheTailRotorAfterATenthOfASecond) {
  Helycopter* vehicle = MakeVehicle(TransportType::Helycopter);
  Transform& top = *vehicle->vanesUp[0]->transform();
  Transform& low = *vehicle->vanesUp[1]->transform();
  Transform& tail = *vehicle->vaneBack->transform();

  h.Step(3);  // 0.05 s: the tail rotor still waits
  EXPECT_NEAR(Roll(tail), 0, 1e-3f);
  EXPECT_GT(Yaw(top), 0);
  EXPECT_LT(Yaw(low), 0) << "the two main rotors turn opposite ways";

  // Steady turns, also across the end of each 0.85 s loop (frame 51).
  for (int from : {10, 40, 100}) {
    SCOPED_TRACE(from);
    while (h.engine().time().frameCount() < from) h.Step();
    const float topFrom = Yaw(top), lowFrom = Yaw(low);
    // In 17 frames a main rotor turns 120 degrees, below the 180 beyond which Turned would report
    // the opposite direction. The tail rotor would reach 180 in three frames, so it is measured
    // over one.
    h.Step(17);
    EXPECT_NEAR(Turned(topFrom, Yaw(top)), 17 * kRotorDegreesPerFrame, 0.5f);
    EXPECT_NEAR(Turned(lowFrom, Yaw(low)), -17 * kRotorDegreesPerFrame, 0.5f);
    const float tailStart = Roll(tail);
    h.Step();
    EXPECT_NEAR(Turned(tailStart, Roll(tail)), kTailDegreesPerFrame, 0.5f);
  }
}

TEST_F(HelycopterTest, TheSpaceShipsHullShakesAndTheShipIdlesStill) {
  Helycopter* spaceShip = MakeVehicle(TransportType::SpaceShip);
  float largest = 0;
  for (int i = 0; i < 120; ++i) {
    h.Step();
    // The largest angle over two seconds is kept, since a shaking hull can be close to rest in any
    // single frame.
    largest = std::max(largest, Quat::Angle(Quat::identity, spaceShip->body->transform()->localRotation()));
  }
  EXPECT_GT(largest, 0.05f);
  EXPECT_LT(largest, 3.0f) << "a shake of strength 1";
  // The space ship has to go before the tween count below, or its shake would be counted along
  // with the idle ship.
  h.scene().DestroyAll();

  Helycopter* ship = MakeVehicle(TransportType::Ship);
  h.RunSeconds(2);
  EXPECT_EQ(ship->body->transform()->localRotation(), Quat::identity);
  EXPECT_EQ(h.engine().tweens().activeTweenCount(), 0);
}

TEST_F(HelycopterTest, TheHelicopterClimbsAfterAPauseAndLeavesOnlyOnce) {
  Helycopter* vehicle = MakeVehicle(TransportType::Helycopter, {0, 0, 60});
  h.Step();
  vehicle->RunHelicopter();
  // The second call must change nothing; a second climb on top of the first would miss the exact
  // end height of 25.
  vehicle->RunHelicopter();
  h.RunSeconds(1.05);
  EXPECT_NEAR(vehicle->transform()->position().y, 0, 1e-4f) << "waits 1.1 s";
  h.RunSeconds(1.05);  // 1 s into the 2 s climb, easing in: a quarter of the way
  EXPECT_NEAR(vehicle->transform()->position().y, 25 * 0.25f, 0.4f);
  // By now 3.6 s have passed, more than the 1.1 s pause and the 2 s climb together, so the end
  // position can be compared exactly.
  h.RunSeconds(1.5);
  EXPECT_EQ(vehicle->transform()->position(), (Vec3{0, 25, 60}));
}

TEST_F(HelycopterTest, TheSpaceShipOpensItsDoorLightsItsEnginesAndClimbs) {
  Helycopter* vehicle = MakeVehicle(TransportType::SpaceShip, {0, 0, 60});
  h.Step();
  vehicle->RunHelicopter();
  h.RunSeconds(1.0);  // the door has dropped and is sliding
  EXPECT_NEAR(vehicle->door->transform()->localPosition().y, 0, 1e-4f);
  EXPECT_EQ(vehicle->fireFXs[0]->emission.rateOverTime, 0) << "engines wait for the door";
  // At 1.3 s the slide is over and the engines burn, but the climb has not begun. At 4.5 s the
  // climb is complete.
  h.RunSeconds(0.3);
  EXPECT_NEAR(vehicle->door->transform()->localPosition().x, 0.35f, 1e-4f);
  for (const Handle<ParticleSystem>& flame : vehicle->fireFXs) EXPECT_EQ(flame->emission.rateOverTime, 40);
  EXPECT_NEAR(vehicle->transform()->position().y, 0, 1e-4f);
  h.RunSeconds(3.2);
  EXPECT_NEAR(vehicle->transform()->position().y, 25, 1e-3f);
}

TEST_F(HelycopterTest, TheShipSailsItsHullAwayAfterAPauseInRealTime) {
  Helycopter* vehicle = MakeVehicle(TransportType::Ship);
  h.Step();
  vehicle->RunHelicopter();
  h.RunSeconds(0.6);
  EXPECT_EQ(vehicle->body->transform()->localPosition(), Vec3::zero);
  // The path to (-40, 2.5, 12) takes about 4.6 s and the turn about 17.8 s, so the turn decides
  // how long to wait.
  h.RunSeconds(19);  // 41.8 units at 9 per second, 160 degrees at 9 per second
  const Vec3 at = vehicle->body->transform()->localPosition();
  EXPECT_NEAR(at.x, -40, 1e-3f);
  EXPECT_NEAR(at.y, 2.5f, 1e-3f);
  EXPECT_NEAR(at.z, 12, 1e-3f);
  EXPECT_NEAR(vehicle->body->transform()->localEulerAngles().y, 160, 1e-2f);
}

}  // namespace
}  // namespace kp::test
