/*
 * Drives a character with a kinematic body through dying, moving, stopping and being picked as the
 * player. The fixture wires the body by hand and counts onGameFailed in a counter, while the bare
 * game supplies a user whose attempt already runs. Tests set fields on the walker or the user,
 * step the engine so that FixedUpdate moves the body, then compare positions and flags.
 */
#include <gtest/gtest.h>

#include "avatar/Follow.h"
#include "avatar/Player.h"
#include "game/avatar/PlayerTestSupport.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace kp {
namespace {

// A character that walks the way enemies do: Movement every physics step.
struct Walker : Player {
  void FixedUpdate() override { Movement(); }
};

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    walker = h.Create("walker")->AddComponent<Walker>();
    body = walker->gameObject()->AddComponent<Rigidbody>();
    body->isKinematic = true;
    walker->gameObject()->AddComponent<SphereCollider>();
    walker->rg = body;
    game.user->onGameFailed.Add([this] { ++fails; });
  }

  // Order matters: the world and the game are built from the harness, so it comes first and is
  // destroyed last.
  Harness h;
  PhysicsWorld world{h.engine()};
  test::BareGame game{h};
  Walker* walker = nullptr;
  Rigidbody* body = nullptr;
  int fails = 0;
};

TEST_F(PlayerTest, DyingTwiceEndsTheAttemptOnce) {
  walker->Dead();
  EXPECT_TRUE(walker->dead);
  EXPECT_EQ(fails, 1);
  EXPECT_FALSE(game.user->gameIsRunning);
  // Even inside a new running attempt, a dead character does not fail it again.
  game.user->gameIsRunning = true;
  // With the attempt running again, only the dead flag is left to hold back a second failure.
  walker->Dead();
  EXPECT_EQ(fails, 1);
  EXPECT_TRUE(game.user->gameIsRunning);
}

TEST_F(PlayerTest, FeverModeProtectsFromDeath) {
  walker->feverMode = true;
  walker->Dead();
  EXPECT_FALSE(walker->dead);
  EXPECT_EQ(fails, 0);
}

TEST_F(PlayerTest, MovesKinematicallyBySpeedAndScaledStep) {
  walker->moveDirection = {1, 0, 0};
  walker->SetSpeed(3);
  // One step covers 3 * 0.02 = 0.06, so the tolerance of 0.07 admits one step more or fewer.
  h.RunSeconds(1);
  // 50 fixed steps of 0.02 s at 3 units per second.
  EXPECT_NEAR(walker->transform()->position().x, 3, 0.07f);
  EXPECT_EQ(walker->moveDirection, Vec3(1, 0, 0));
}

struct StopCase {
  const char* name;
  void (*stop)(Player& player, User& user);
};

class PlayerStopTest : public PlayerTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PlayerStopTest, AStoppedCharacterStaysAndForgetsItsDirection) {
  walker->moveDirection = {0, 0, 1};
  walker->SetSpeed(5);
  h.Step(3);
  const Vec3 at = walker->transform()->position();
  // Without real movement beforehand, the check that the character stays put would prove nothing.
  ASSERT_GT(at.z, 0);
  GetParam().stop(*walker, *game.user);
  h.Step(3);
  EXPECT_EQ(walker->moveDirection, Vec3::zero);
  // Back to normal: it must not resume with the stale direction.
  walker->Cutscene = false;
  game.user->gameIsRunning = true;
  walker->dead = false;
  h.Step(3);
  // The position was taken before the stop, so drift during the stopped steps fails here as well.
  EXPECT_NEAR(walker->transform()->position().z, at.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, PlayerStopTest,
    ::testing::Values(StopCase{"paused", [](Player& p, User&) { p.SetPause(true); }},
                      StopCase{"dead", [](Player& p, User&) { p.dead = true; }},
                      StopCase{"attemptNotRunning", [](Player&, User& u) { u.gameIsRunning = false; }}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, TheClosestCharacterBecomesThePlayerAndTheCameraJumpsToIt) {
  game.user->transform()->SetPosition({0, 0, 0});
  // Distances from the user are 9 for this one, about 3.6 for near and 20 for far.
  walker->transform()->SetPosition({0, 0, 9});
  Player* near = h.Create("near")->AddComponent<Walker>();
  near->transform()->SetPosition({2, 0, -3});
  Player* far = h.Create("far")->AddComponent<Walker>();
  far->transform()->SetPosition({20, 0, 0});

  auto* camera = h.Create("camera")->AddComponent<Follow>();
  camera->positionMode = Follow::PositionMode::manualMode;
  // Were this offset applied, the camera would land at (2, 4, -7) instead of on the character.
  camera->positionOffset = {0, 4, -4};  // the per-frame step's, not the jump's
  camera->SetEnabled(false);
  game.uiManager->userCamera = camera;

  Player::AssignClosestPlayer(h.scene());
  EXPECT_EQ(game.user->player.get(), near);
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(camera->targetPosition, Vec3(2, 0, -3));
  EXPECT_EQ(camera->transform()->position(), Vec3(2, 0, -3));
}

TEST_F(PlayerTest, AssigningWithoutACameraStillPicksThePlayer) {
  LogCapture log(LogCapture::Console::Silence);
  Player::AssignClosestPlayer(h.scene());
  EXPECT_EQ(game.user->player.get(), walker);
  // The missing camera costs exactly one warning and does not stop the choice.
  EXPECT_EQ(log.Count(LogLevel::Warning, {"camera"}), 1u);
}

}  // namespace
}  // namespace kp
