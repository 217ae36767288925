/*
 * Follows the plain knife in the running game scene, from resting in the hand to the refill after
 * a throw. Taps enter as screen points through TapScreen, so the input path to the weapon takes
 * part, and onThrow tells whether a tap was accepted. The later stages are read from state: the
 * knife has left when its parent is null, and the hand is ready when readyToThrow is true again.
 */
#include <gtest/gtest.h>

#include "ShellGameScene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace kp::test {
namespace {

using WeaponHandlerGame = ShellGame;

TEST_F(WeaponHandlerGame, TheKnifeInTheHandIsStillAndUntouchableAndHidesTheHandsOwnModel) {
  Shell* knife = InHand();
  EXPECT_TRUE(knife->transform()->IsChildOf(weapon->shellHolder.get()));
  EXPECT_EQ(knife->transform()->localPosition(), Vec3::zero);
  ASSERT_TRUE(knife->rg);
  // Physics must not move the knife while the hand carries it. The release switches the body on,
  // which the throw test checks.
  EXPECT_FALSE(knife->rg->enabled());
  for (Collider* col : knife->gameObject()->GetComponentsInChildren<Collider>(true)) EXPECT_FALSE(col->enabled());
  ASSERT_TRUE(weapon->shellPlaceholder);
  EXPECT_FALSE(weapon->shellPlaceholder->activeSelf());
  // Carried by the hands while the avatar walks: it stays where the hand holds it.
  const Vec3 inHand = knife->transform()->localPosition();
  game.RunSeconds(1);
  EXPECT_EQ(InHand(), knife);
  EXPECT_EQ(knife->transform()->localPosition(), inHand);
}

// A tap releases the knife delayThrow later (scaled) and the next one is in
// the hand 0.15 s after that; a second tap 0.05 s after the first is dropped.
TEST_F(WeaponHandlerGame, TwoTapsAFewFramesApartThrowOneKnifeAndTheHandIsRefilledAfterTheReload) {
  int accepted = 0;
  double tapAt = -1;
  auto counted = weapon->onThrow.AddScoped([&](bool, Collider*) {
    ++accepted;
    tapAt = game.engine().time().unscaledTime();
  });
  Shell* first = InHand();
  const Vec3 ahead = camera().transform()->position() + camera().transform()->forward() * 20;
  game.TapScreen(game.ScreenPointOf(ahead));
  game.RunSeconds(0.05 - GameHarness::kFrame);
  game.TapScreen(game.ScreenPointOf(ahead));
  EXPECT_EQ(accepted, 1);
  EXPECT_FALSE(weapon->readyToThrow);

  ASSERT_TRUE(game.RunUntil([&] { return first->transform()->parent() == nullptr; }, 1));
  const double releasedAt = game.engine().time().unscaledTime();
  // The release is noticed only between frames, hence the tolerance of two frames.
  EXPECT_NEAR(releasedAt - tapAt, weapon->delayThrow, 2 * GameHarness::kFrame);
  EXPECT_TRUE(first->rg && first->rg->enabled());
  // Projecting the velocity on the camera's forward makes the check cover direction too: a knife
  // at full speed but well off to the side would fall below 80 percent of speedShell.
  EXPECT_GT(Vec3::Dot(first->rg->velocity(), camera().transform()->forward()), 0.8f * weapon->speedShell);

  ASSERT_TRUE(game.RunUntil([&] { return weapon->readyToThrow; }, 1));
  // The reload counts from the release, not from the tap, so the wait between two throws is
  // delayThrow plus kReloadDelay.
  EXPECT_NEAR(game.engine().time().unscaledTime() - releasedAt, WeaponHandler::kReloadDelay, 2 * GameHarness::kFrame);
  ASSERT_NE(InHand(), nullptr);
  EXPECT_NE(InHand(), first);
  EXPECT_EQ(Thrown().size(), 1u);
}

enum class Blocker { Paused, Finishing };

class WeaponHandlerBlocked : public ShellGame, public ::testing::WithParamInterface<Blocker> {};

TEST_P(WeaponHandlerBlocked, ATapThrowsNothing) {
  if (GetParam() == Blocker::Paused) fighter->SetPause(true);
  else fighter->isFinish = true;
  int accepted = 0;
  auto counted = weapon->onThrow.AddScoped([&](bool, Collider*) { ++accepted; });
  Shell* held = InHand();
  game.TapScreen(game.ScreenPointOf(camera().transform()->position() + camera().transform()->forward() * 20));
  // Leaves time for a delayed release, so a knife that left without raising onThrow would still be
  // noticed.
  game.RunSeconds(0.5);
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(InHand(), held);
  EXPECT_TRUE(held->transform()->IsChildOf(weapon->shellHolder.get()));
  EXPECT_TRUE(Thrown().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WeaponHandlerBlocked, ::testing::Values(Blocker::Paused, Blocker::Finishing),
                         [](const ::testing::TestParamInfo<Blocker>& info) {
                           return info.param == Blocker::Paused ? "Paused" : "Finishing";
                         });

}  // namespace
}  // namespace kp::test
