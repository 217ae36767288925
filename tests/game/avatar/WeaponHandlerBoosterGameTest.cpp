/*
 * Runs the weapon in the loaded game scene and checks what its booster modes do to the hand and to
 * the rhythm of throws. The tests arm a mode with ChangeWeaponMode, call Throw directly at a point
 * ahead of the camera, and then run frames until the release or the reload shows in readyToThrow,
 * instancedShellBooster or a shell's parent. Accepted taps are counted through onThrow and shells
 * that really left through Thrown, so the two numbers can differ.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WeaponGameScene.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/Rigidbody.h"
#include "shop/KnifeSkin.h"

namespace kp::test {
namespace {

constexpr const char* kKnife = "templates/knives/Knife";

using WeaponBoosterGame = WeaponGame;

TEST_F(WeaponBoosterGame, AfterTheBazookaFiresNoFurtherTapIsAccepted) {
  weapon->bazukaWeapon.path = "boosters/Bazuka";
  weapon->ChangeWeaponMode(MakeBooster("Bazuka", WeaponMode::boss_kill_cutscene, kKnife), true);
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::boss_kill_cutscene);
  // The boss finish loads the rocket itself.
  Transform* loadedIn = weapon->bazukaShellSpawnPoint ? weapon->bazukaShellSpawnPoint->transform() : weapon->weaponsHolder.get();
  weapon->SpawnBoosterShell({0, 0, 0.1f}, loadedIn, Quat::identity);
  ASSERT_TRUE(weapon->instancedShellBooster);
  // The raw pointer is taken now because the handler lets go of instancedShellBooster when the
  // rocket is fired, while the test still has to watch the rocket's parent.
  Shell* rocket = weapon->instancedShellBooster->GetComponent<Shell>();

  int accepted = 0;
  auto counted = weapon->onThrow.AddScoped([&](bool, Collider*) { ++accepted; });
  const Vec3 ahead = eye()->position() + eye()->forward() * 20;
  weapon->Throw(ahead, false, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return rocket->transform()->parent() == nullptr; }, 1)) << "fired";
  // Four more taps, half a second apart, cover two seconds. That is far longer than a normal
  // reload, so a rocket loaded late would let one of them through and raise accepted above 1.
  for (int tap = 0; tap < 4; ++tap) {
    game.RunSeconds(0.5);
    weapon->Throw(ahead, false, nullptr);
  }
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(weapon->readyToThrow);
  EXPECT_FALSE(weapon->instancedShellBooster) << "nothing is reloaded";
  EXPECT_EQ(Thrown().size(), 1u);
}

TEST_F(WeaponBoosterGame, AThrownBoosterObjectIsReplacedInTheHandAfterTheReload) {
  auto dynamite = MakeBooster("Dynamite", WeaponMode::weapon_throw, kKnife);
  dynamite->shellPosition = {0.05f, 0.02f, 0.1f};
  weapon->ChangeWeaponMode(dynamite, false);
  EXPECT_FALSE(weapon->shellHolder->gameObject()->activeSelf()) << "the knife is put away";
  ASSERT_TRUE(weapon->instancedShellBooster);
  EXPECT_EQ(weapon->instancedShellBooster->transform()->parent(), weapon->weaponsHolder.get());
  EXPECT_EQ(weapon->instancedShellBooster->transform()->localPosition(), dynamite->shellPosition);
  // A copy of the handle, since the member is cleared at the release and later refilled with
  // another object. The copy still names the first shell for the comparison below.
  Handle<SceneObject> first = weapon->instancedShellBooster;

  weapon->Throw(eye()->position() + eye()->forward() * 20, false, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return first->transform()->parent() == nullptr; }, 1));
  EXPECT_FALSE(weapon->instancedShellBooster);
  // The empty hand has to be checked before this wait, because the reload that makes readyToThrow
  // true again also fills the hand.
  ASSERT_TRUE(game.RunUntil([&] { return weapon->readyToThrow; }, 1));
  ASSERT_TRUE(weapon->instancedShellBooster);
  EXPECT_NE(weapon->instancedShellBooster.get(), first.get());
  EXPECT_EQ(weapon->instancedShellBooster->transform()->parent(), weapon->weaponsHolder.get());

  weapon->SetDefaultWeapon(false, true);
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::default_throw);
  EXPECT_FALSE(weapon->currentBooster);
  EXPECT_FALSE(weapon->instancedShellBooster);
  EXPECT_TRUE(weapon->shellHolder->gameObject()->activeSelf());
  EXPECT_NE(InHand(), nullptr);
}

class WeaponGunGame : public WeaponGame, public ::testing::WithParamInterface<float> {};

// Taps 8 frames (0.13 s of real time) apart: only every third one fires,
// whatever the time scale; the taps themselves all count.
TEST_P(WeaponGunGame, AGunFiresAtMostOncePerThreeTenthsOfARealSecond) {
  game.engine().time().SetTimeScale(GetParam());
  weapon->ChangeWeaponMode(MakeBooster("Gun", WeaponMode::weapon_shot, kKnife), false);
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::weapon_shot);
  int accepted = 0;
  auto counted = weapon->onThrow.AddScoped([&](bool, Collider*) { ++accepted; });
  const Vec3 ahead = eye()->position() + eye()->forward() * 20;
  // The taps fall on frames 0, 8, 16 and so on up to 48. The third comes 0.267 s after the first
  // shot, still inside the 0.3 s limit, and the fourth comes at 0.4 s, so taps 1, 4 and 7 fire.
  for (int tap = 0; tap < 7; ++tap) {
    weapon->Throw(ahead, false, nullptr);
    game.Step(8);
  }
  EXPECT_EQ(accepted, 7);
  EXPECT_EQ(Thrown().size(), 3u) << "at 0, 0.4 and 0.8 s";
  EXPECT_TRUE(weapon->readyToThrow) << "a gun has no reload";
  for (Shell* shell : Thrown())
    EXPECT_GT(Vec3::Dot(shell->transform()->position() - eye()->position(), eye()->forward()), 1)
        << "fired at the tapped point";
}

// At a scale of 0.25 the game clock moves only 0.2 s between the first and the last tap, so a
// limit counted in scaled time would let out one shot instead of three.
INSTANTIATE_TEST_SUITE_P(Scales, WeaponGunGame, ::testing::Values(1.0f, 0.25f), TimeScaleName);

struct SkinCase {
  const char* name;
  const char* prefab;
  bool replacesTheKnife;
};

class WeaponSkinGame : public WeaponGame, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(WeaponSkinGame, ASkinPutsItsKnifeInTheHandUnlessItHasNone) {
  const SkinCase& c = GetParam();
  auto skin = std::make_shared<KnifeSkin>();
  skin->name = "steel";
  skin->skinPrefab.path = c.prefab;
  // This handle turns false once the old knife is destroyed, which is how a replaced knife is told
  // from a kept one.
  Handle<SceneObject> before = weapon->currentShell;
  LogCapture log(LogCapture::Console::Silence);
  weapon->SetKnifePrefab(skin);
  game.Step();
  // An ignored skin is not remembered either: shellSkin changes only together with the knife.
  EXPECT_EQ(weapon->shellSkin.get() == skin.get(), c.replacesTheKnife);
  EXPECT_EQ(static_cast<bool>(before), !c.replacesTheKnife);
  ASSERT_NE(InHand(), nullptr);
  EXPECT_TRUE(InHand()->transform()->IsChildOf(weapon->shellHolder.get()));
  EXPECT_EQ(log.Count(LogLevel::Warning), c.replacesTheKnife ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Skins, WeaponSkinGame,
                         ::testing::Values(SkinCase{"WithATemplate", kKnife, true},
                                           SkinCase{"WithoutATemplateIsIgnored", "", false}),
                         [](const ::testing::TestParamInfo<SkinCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kp::test
