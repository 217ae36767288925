/*
 * Tests the upward force that holds a ragdoll up, and its return after a fall. The fixture sets up
 * a physics world, a floor, a hip body that can drop and a separate weightless part. The balance
 * component reads the hip's motion and pushes the part, so the part's vertical speed tells whether
 * the force is on. Build leaves the balance switched off, as after a knock-down, and tests then
 * run simulated time and watch whether it comes back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "characters/ProceduralRagdoll.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/testing/Harness.h"

namespace kp::test {
namespace {

// A hip that drops onto a floor, and a floating part that shows the balance
// force (it gets no gravity, so any upward speed is the balance's).
class ProceduralRagdollTest : public ::testing::Test {
 protected:
  ProceduralRagdollTest() : physics(std::make_unique<PhysicsWorld>(h.engine())) {
    // The box is 1 high and centred at -0.5, which puts the floor's surface at y = 0.
    SceneObject* floor = h.Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
  }
  ~ProceduralRagdollTest() override {
    // Bodies and colliders go first, while the physics world still exists, and the world goes
    // before the harness whose engine it was built on.
    h.scene().DestroyAll();
    physics.reset();
  }

  void Build(float hipHeight, bool tryToStand) {
    SceneObject* hipObject = h.Create("Hip");
    hipObject->transform()->SetPosition({0, hipHeight, 0});
    hipObject->AddComponent<SphereCollider>()->radius = 0.2f;
    hip = hipObject->AddComponent<Rigidbody>();
    SceneObject* partObject = h.Create("Part");
    partObject->transform()->SetPosition({5, 5, 0});
    part = partObject->AddComponent<Rigidbody>();
    part->useGravity = false;
    balance = h.Create("Balance")->AddComponent<ProceduralRagdoll>();
    balance->partsForBalance = {{part, 10.0f}};
    balance->hip = hip;
    balance->tryToStand = tryToStand;
    // The limit is compared with the squared speed, so 4 means 2 units per second.
    balance->breakBalanceMagnitude = 4;
    balance->balance = false;  // knocked down
  }

  Harness h;
  std::unique_ptr<PhysicsWorld> physics;
  Rigidbody* hip = nullptr;
  Rigidbody* part = nullptr;
  ProceduralRagdoll* balance = nullptr;
};

TEST_F(ProceduralRagdollTest, BalancePushesEachPartUpwardsEveryStep) {
  Build(0.2f, false);
  balance->balance = true;
  h.RunSeconds(1);
  // 10 N on 1 kg for a second.
  EXPECT_NEAR(part->velocity().y, 10.0f, 0.5f);
  // The balance flag is still true here, so the unchanged speed is due to this flag alone.
  balance->destoroyed = true;
  const float before = part->velocity().y;
  h.RunSeconds(0.5);
  EXPECT_FLOAT_EQ(part->velocity().y, before) << "a destroyed balance does nothing";
}

TEST_F(ProceduralRagdollTest, AfterAFallItStaysLimpUntilTheHipHasBeenCalmForThreeSeconds) {
  Build(3.0f, true);
  double lastViolent = -1;
  bool resumed = false;
  double resumedAt = 0;
  // The loop allows 360 frames, six seconds at 60 a second, and ends as soon as the balance
  // returns.
  for (int frame = 0; frame < 60 * 6 && !resumed; ++frame) {
    h.Step();
    const double now = h.engine().time().time();
    // The calm period counts from the last violent frame, so this time is overwritten for as long
    // as the hip moves fast. The starting value of -1 lets the check after the loop tell that no
    // such frame came.
    if (hip->velocity().sqrMagnitude() > balance->breakBalanceMagnitude) lastViolent = now;
    if (!balance->balance) {
      EXPECT_FLOAT_EQ(part->velocity().y, 0) << "limp: no force at " << now;
    } else {
      resumed = true;
      resumedAt = now;
    }
  }
  ASSERT_GT(lastViolent, 0) << "the drop is violent";
  ASSERT_TRUE(resumed);
  EXPECT_NEAR(resumedAt - lastViolent, ProceduralRagdoll::kCalmTime, 0.1);
  // Half a second at 10 units per second squared adds about 5, hence the bound of 4.
  h.RunSeconds(0.5);
  EXPECT_GT(part->velocity().y, 4.0f) << "the forces are back";
}

TEST_F(ProceduralRagdollTest, WithoutAViolentMovementOrWithoutTryToStandItNeverRecovers) {
  const struct {
    const char* name;
    // A hip at 0.2 with a radius of 0.2 already touches the floor and has nowhere to fall; one at
    // 3.0 drops 2.8.
    float hipHeight;
    bool tryToStand;
  } cases[] = {{"a calm hip resting on the floor", 0.2f, true}, {"a fall without tryToStand", 3.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This removes the constructor's floor as well, so it is laid again; the physics world is kept
    // across the cases.
    h.scene().DestroyAll();
    SceneObject* floor = h.Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
    Build(c.hipHeight, c.tryToStand);
    // Six seconds is twice the calm time, long enough for a wrong recovery to show.
    h.RunSeconds(6);
    EXPECT_FALSE(balance->balance);
    EXPECT_FLOAT_EQ(part->velocity().y, 0);
  }
}

}  // namespace
}  // namespace kp::test
