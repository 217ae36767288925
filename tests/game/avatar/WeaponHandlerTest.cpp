/*
 * Checks when a tap becomes a throw, in a scene built in code. Each case starts the avatar, sets
 * at most one blocking flag, raises onTapPosition and reads both the onThrow count and the hands'
 * trigger. A separate test checks that the throw settings reach the weapon.
 */
#include <gtest/gtest.h>

#include "FighterTestScene.h"

namespace kp::test {
namespace {

// None is the control case: it shows that the scene allows a throw, so the other cases can fail
// only because of their flag.
enum class Blocker { None, NotRunning, CannotThrow, Paused, Finishing };

struct TapCase {
  const char* name;
  Blocker blocker;
  bool throws;
};

class WeaponHandlerTap : public FighterScene, public ::testing::WithParamInterface<TapCase> {};

// Taps reach the weapon through the input the avatar connects when it starts.
TEST_P(WeaponHandlerTap, ThrowsOnlyWhileTheAvatarMayAct) {
  const TapCase& c = GetParam();
  AddStraightPath(3);
  Begin(100);
  int thrown = 0;
  auto listener = weapon->onThrow.AddScoped([&](bool atDrone, Collider* col) {
    ++thrown;
    EXPECT_FALSE(atDrone);
    EXPECT_EQ(col, nullptr);
  });
  switch (c.blocker) {
    case Blocker::None: break;
    case Blocker::NotRunning: user->gameIsRunning = false; break;
    case Blocker::CannotThrow: weapon->canThrow = false; break;
    case Blocker::Paused: fighter->Cutscene = true; break;
    case Blocker::Finishing: fighter->isFinish = true; break;
  }
  // Raise runs its listeners before it returns, so the results can be read without running a
  // frame.
  input->onTapPosition.Raise({0, 1, 10}, false, nullptr);
  EXPECT_EQ(thrown, c.throws ? 1 : 0);
  EXPECT_EQ(hands->GetTrigger("throw"), c.throws);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponHandlerTap,
                         ::testing::Values(TapCase{"Free", Blocker::None, true},
                                           TapCase{"AttemptNotRunning", Blocker::NotRunning, false},
                                           TapCase{"CannotThrow", Blocker::CannotThrow, false},
                                           TapCase{"AvatarPaused", Blocker::Paused, false},
                                           TapCase{"AvatarFinishing", Blocker::Finishing, false}),
                         [](const ::testing::TestParamInfo<TapCase>& info) { return info.param.name; });

TEST_F(FighterScene, TheAvatarHandsTheSettingsThrowTimingToItsWeapon) {
  SceneObject* userObject = user->gameObject();
  userObject->SetActive(true);
  // Both values must be in place before the step, since that is when the avatar passes them to the
  // weapon.
  user->settings.shellSpeed = 37;
  user->settings.delayThrow = 0.12f;
  h.Step();
  EXPECT_FLOAT_EQ(weapon->speedShell, 37);
  EXPECT_FLOAT_EQ(weapon->delayThrow, 0.12f);
  EXPECT_EQ(weapon->fighter.get(), fighter);
}

}  // namespace
}  // namespace kp::test
