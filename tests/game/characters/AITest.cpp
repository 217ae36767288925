/*
 * Checks that time spent without ground under an enemy adds up over separate flights and costs one
 * HP per three seconds. A bare enemy is built by hand with one segment, and Ledge adds or removes
 * the ground beneath it between the timed stretches.
 */
#include <gtest/gtest.h>

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "game/level/LevelSceneSupport.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"

namespace kp::test {

// An enemy whose one segment hangs still in the air (kinematic), so that only
// its air time changes, and a ledge that can be put under its ground probe.
class AIAirTime : public LevelScene {
 protected:
  void SetUp() override {
    user->settings.rangeCheckGround = 1.5f;
    user->settings.groundMask = ~0u;
    StartGame();
    SceneObject* root = h.scene().CreateObjectUnderConstruction("Hanging");
    root->transform()->SetPosition({0, 5, 0});
    enemy = root->AddComponent<Enemy>();
    SceneObject* hips = h.scene().CreateObjectUnderConstruction("Hips", root->transform());
    hips->transform()->SetLocalPosition({0, 0.94f, 0});
    auto* body = hips->AddComponent<Rigidbody>();
    body->isKinematic = true;
    SceneObject* probe = h.scene().CreateObjectUnderConstruction("CheckGround", root->transform());
    // The references are wired while the object is still under construction, so they are in place
    // when FinishConstruction is called.
    enemy->pelvis = hips;
    enemy->checkGround = probe;
    enemy->rgSegments = {body};
    root->AddComponent<AI>()->isStatic = true;
    h.scene().FinishConstruction(root);
  }

  void Ledge(bool under) {
    if (under && !ledge) {
      ledge = h.Create("Ledge");
      // The box is 0.2 high, so its top is at 4.6, which is 0.4 below the probe at y = 5 and well
      // within the range of 1.5.
      ledge->transform()->SetPosition({0, 4.5f, 0});
      ledge->AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
    } else if (!under && ledge) {
      h.scene().DestroyImmediate(ledge.get());
    }
    h.Step();
  }

  Enemy* enemy = nullptr;
  Handle<SceneObject> ledge;
};

TEST_F(AIAirTime, EveryThreeSecondsOfAirTimeCostAPointAcrossSeparateFlights) {
  ASSERT_FALSE(enemy->gameObject()->destroying());
  ASSERT_FALSE(enemy->CheckGround());
  h.RunSeconds(2.0);
  EXPECT_FLOAT_EQ(enemy->HP, 4);
  Ledge(true);
  ASSERT_TRUE(enemy->CheckGround());
  h.RunSeconds(2.0);  // standing on the ledge neither costs nor forgives
  EXPECT_FLOAT_EQ(enemy->HP, 4);
  Ledge(false);
  h.RunSeconds(0.9);
  EXPECT_FLOAT_EQ(enemy->HP, 4) << "2.9 s in the air so far";
  // Flight time is now 2.0 + 0.9 + 0.2 = 3.1 s, just past the limit. Had landing reset the count,
  // it would be 1.1 s and the HP still 4.
  h.RunSeconds(0.2);
  EXPECT_FLOAT_EQ(enemy->HP, 3);
  EXPECT_TRUE(enemy->knockDown);
  EXPECT_FALSE(enemy->dead);
}

}  // namespace kp::test
