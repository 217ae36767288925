// The avatar's hands template: it loads cleanly, and its animator answers every
// parameter the avatar and the weapon handler set with a pose a player can see.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

// The path is resolved against the ProjectAssets() root that the fixture hands to Assets, and it
// carries no file extension.
constexpr const char* kHands = "templates/avatar/Hands";

std::filesystem::path ProjectAssets() { return std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets"; }

// The hands instantiated alone in a headless engine; warnings of the load and
// of the first frames (bone binding) are captured.
class HandsTest : public ::testing::Test {
 protected:
  // The order matters: the layer table and the component types must be in place before Instantiate
  // reads a template that refers to both. The checks are EXPECT because GoogleTest's ASSERT macros
  // return from the function and cannot be used in a constructor.
  HandsTest() {
    EXPECT_TRUE(LoadLayerTable(ProjectAssets() / "settings/layers.json", h.engine().layers()).ok());
    RegisterPlatformComponents(registry);
    assets = std::make_unique<Assets>(registry, h.engine().layers(), ProjectAssets());
    auto made = assets->Instantiate(h.scene(), kHands);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    // A failed load leaves both pointers null, which is why tests that use the animator first can
    // stop at an ASSERT_NE.
    hands = made.ok() ? made.value() : nullptr;
    animator = hands ? hands->GetComponent<Animator>() : nullptr;
    // One frame runs before each test body, so a pose read on a test's first line is already the
    // animated idle pose.
    h.Step();
  }

  // A chain of child names, "RightArm/RightSwing/Fist".
  Transform* Find(std::string_view path) const {
    // Walks down one name at a time. For "RightArm/RightSwing/Fist" (24 characters) start goes 0,
    // 9, 20 and then 25, which ends the loop. A name that is not found makes at null, so the walk
    // stops and null is returned.
    Transform* at = hands->transform();
    for (size_t start = 0; at && start <= path.size();) {
      // Without a further slash find gives npos; clamping it to the path's size takes the last
      // name whole and pushes start past the end.
      const size_t slash = std::min(path.find('/', start), path.size());
      at = at->Find(path.substr(start, slash - start));
      start = slash + 1;
    }
    return at;
  }
  // The right fist's position in the hands' own space (the camera's, once placed).
  Vec3 RightFist() const { return hands->transform()->InverseTransformPoint(Find("RightArm/RightSwing/Fist")->position()); }
  Vec3 LeftFist() const { return hands->transform()->InverseTransformPoint(Find("LeftArm/LeftSwing/Fist")->position()); }

  // Members are built in this order, so the capture is already listening when the harness starts
  // and the template loads. They are destroyed in reverse, so assets goes before the registry and
  // the engine it was built with.
  LogCapture log{LogCapture::Console::Keep};
  Harness h;
  TypeRegistry registry;
  std::unique_ptr<Assets> assets;
  SceneObject* hands = nullptr;
  Animator* animator = nullptr;
};

TEST_F(HandsTest, LoadsWithoutWarningsAndStandsIdleOnOneLayer) {
  ASSERT_NE(animator, nullptr);
  // A few more frames give warnings that come later than the load a chance to appear.
  h.Step(5);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(animator->currentState(), "Idle");
  // Movement 1 stands for idle and 2 for running, as the tests below set it.
  EXPECT_EQ(animator->GetInteger("Movement"), 1);

  // Every visible part sits on the hands' layer, so one culling mask shows them all.
  std::vector<MeshRenderer*> parts = hands->GetComponentsInChildren<MeshRenderer>();
  // The lower bound keeps the loop from passing on an empty list.
  EXPECT_GE(parts.size(), 10u);
  for (MeshRenderer* part : parts) {
    EXPECT_EQ(part->gameObject()->layer(), hands->layer()) << part->gameObject()->name();
    EXPECT_FALSE(part->sharedMaterials.empty()) << part->gameObject()->name() << " would draw magenta";
  }
  // The weapon handler's anchors exist by name.
  for (const char* anchor : {"shellHolder", "shellSpawnPoint", "weaponsHolder"})
    EXPECT_NE(hands->transform()->FindDescendant(anchor), nullptr) << anchor;
}

TEST_F(HandsTest, RestPoseHoldsTheFistsLowAndApartInFront) {
  // Positions are in the hands' own space: x to the right, y up, z forward. The fists must
  // therefore be more than 0.1 apart, below the origin and in front of it.
  const Vec3 right = RightFist();
  const Vec3 left = LeftFist();
  EXPECT_GT(right.x, 0.05f);
  EXPECT_LT(left.x, -0.05f);
  for (Vec3 fist : {right, left}) {
    EXPECT_LT(fist.y, -0.1f);
    EXPECT_GT(fist.z, 0.25f);
  }
}

// One row of the parameter table: name becomes the test's suffix, so it may hold no spaces; set is
// a plain function pointer, so its lambda cannot capture; state is the animator state expected
// afterwards.
struct Reaction {
  const char* name;
  void (*set)(Animator&);
  const char* state;
};

class HandsReaction : public HandsTest, public ::testing::WithParamInterface<Reaction> {};

TEST_P(HandsReaction, EnterTheirState) {
  ASSERT_NE(animator, nullptr);
  GetParam().set(*animator);
  h.Step(2);
  // Two frames may end inside the blend, when the target is still only the next state, so either
  // position counts.
  EXPECT_TRUE(animator->currentState() == GetParam().state || animator->nextState() == GetParam().state)
      << "in " << animator->currentState();
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// Two spellings, "Take Weapon" and "take_weapon", must both lead to the same state. The "Idle"
// trigger plays "Inspect" when the hands are already idle.
INSTANTIATE_TEST_SUITE_P(
    EveryParameter, HandsReaction,
    ::testing::Values(Reaction{"Run", [](Animator& a) { a.SetInteger("Movement", 2); }, "Run"},
                      Reaction{"IdleFidget", [](Animator& a) { a.SetTrigger("Idle"); }, "Inspect"},
                      Reaction{"Throw", [](Animator& a) { a.SetTrigger("throw"); }, "Throw"},
                      Reaction{"Fail", [](Animator& a) { a.SetTrigger("fail"); }, "Fail"},
                      Reaction{"Finish", [](Animator& a) { a.SetTrigger("finish"); }, "Finish"},
                      Reaction{"WeaponOff", [](Animator& a) { a.SetTrigger("weapon_off"); }, "Weapon Off"},
                      Reaction{"TakeWeaponSpaced", [](Animator& a) { a.SetTrigger("Take Weapon"); }, "Take Weapon"},
                      Reaction{"TakeWeapon", [](Animator& a) { a.SetTrigger("take_weapon"); }, "Take Weapon"}),
    [](const ::testing::TestParamInfo<Reaction>& info) { return std::string(info.param.name); });

TEST_F(HandsTest, ThrowSwingsTheRightFistForwardAndBackInAboutAThirdOfASecond) {
  const Vec3 rest = RightFist();
  const Vec3 leftRest = LeftFist();
  animator->SetTrigger("throw");
  h.Step();
  ASSERT_EQ(animator->nextState(), "Throw");
  // The predicate below samples the fist each time it is polled, so the peak of the swing is
  // caught. Starting from the rest value means a fist that never moves forward gives a reach of 0.
  float furthest = rest.z;
  const bool back = h.RunUntil(
      [&] {
        furthest = std::max(furthest, RightFist().z);
        // The state alone is not enough: while the blend into Throw runs, Idle is still the
        // current state, and the wait would end before the swing began.
        return animator->currentState() == "Idle" && !animator->IsInTransition();
      },
      1.0);
  ASSERT_TRUE(back) << "still in " << animator->currentState();
  EXPECT_GT(furthest - rest.z, 0.05f) << "the swing reaches forward";
  // This reads the engine's clock, not the time since the trigger, so the frames run before the
  // throw count towards the limit too.
  EXPECT_LE(h.engine().time().time(), 0.5) << "a throw is quick";
  h.Step();
  // Back at rest: the idle sway moves the fist by millimetres only.
  EXPECT_NEAR(RightFist().z, rest.z, 0.02f);
  EXPECT_NEAR(LeftFist().y, leftRest.y, 0.02f);
}

TEST_F(HandsTest, ThrowWhileRunningGoesBackToRunning) {
  animator->SetInteger("Movement", 2);
  // Twenty frames let the blend into Run finish, so Run is the current state and not just the next
  // one.
  h.Step(20);
  ASSERT_EQ(animator->currentState(), "Run");
  animator->SetTrigger("throw");
  ASSERT_TRUE(h.RunUntil([&] { return animator->currentState() == "Throw"; }, 0.2));
  // Movement still holds 2, and that value decides that the throw exits to Run and not to Idle.
  ASSERT_TRUE(h.RunUntil([&] { return animator->currentState() == "Run"; }, 1.0));
  animator->SetInteger("Movement", 1);
  EXPECT_TRUE(h.RunUntil([&] { return animator->currentState() == "Idle"; }, 0.5));
}

TEST_F(HandsTest, RunBobsTheHands) {
  animator->SetInteger("Movement", 2);
  h.Step(20);
  // The seeds are the wrong way round on purpose: a first sample between -1 and 1 replaces both.
  float low = 1, high = -1;
  for (int i = 0; i < 40; ++i) {
    h.Step();
    low = std::min(low, RightFist().y);
    high = std::max(high, RightFist().y);
  }
  EXPECT_GT(high - low, 0.015f);
}

TEST_F(HandsTest, FinishRaisesTheFistsAndTheIdleTriggerBringsThemDownAfterTheCheer) {
  const float restY = RightFist().y;
  // The avatar sets both in the same frame at the end of a stage.
  animator->SetTrigger("finish");
  // With both triggers set, Finish must win. The 0.8 second check shows that the Idle trigger does
  // not cut the cheer short, and the last wait shows that the hands still come down.
  animator->SetTrigger("Idle");
  h.RunSeconds(0.8);
  EXPECT_EQ(animator->currentState(), "Finish");
  EXPECT_GT(RightFist().y - restY, 0.15f);
  // The right fist's rest height is the baseline for both hands.
  EXPECT_GT(LeftFist().y - restY, 0.15f);
  EXPECT_TRUE(h.RunUntil([&] { return animator->currentState() == "Idle"; }, 1.5));
}

TEST_F(HandsTest, FailDropsTheHandsOutOfViewAndIgnoresLaterThrows) {
  animator->SetTrigger("fail");
  h.RunSeconds(1);
  ASSERT_EQ(animator->currentState(), "Fail");
  // At rest the fists are only required to be below -0.1, so -0.35 is a clear drop from there.
  EXPECT_LT(RightFist().y, -0.35f);
  EXPECT_LT(LeftFist().y, -0.35f);
  // Fail is a final state here: neither a trigger nor a change of Movement may leave it.
  animator->SetTrigger("throw");
  animator->SetInteger("Movement", 2);
  h.RunSeconds(1);
  EXPECT_EQ(animator->currentState(), "Fail");
}

TEST_F(HandsTest, WeaponOffDipsTheHandsAndBringsThemBack) {
  const float restY = RightFist().y;
  animator->SetTrigger("weapon_off");
  // The moment is chosen inside the dip; the wait below then allows one second for the return and
  // its blend.
  h.RunSeconds(0.3);
  EXPECT_LT(RightFist().y, restY - 0.15f);
  EXPECT_TRUE(h.RunUntil([&] { return animator->currentState() == "Idle" && !animator->IsInTransition(); }, 1.0));
  h.Step();
  EXPECT_NEAR(RightFist().y, restY, 0.02f);
}

}  // namespace
}  // namespace kp
