/*
 * Loads a game and checks which enemies a revive leaves dead. Five are placed ahead of the avatar
 * on both sides of a ten-unit radius; their distances are measured just before the revive, and
 * those measurements become the expected outcome.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "platform/assets/Assets.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

TEST(ReviveGame, TheReviveKillsTheEnemiesWithinTenUnitsOfTheAvatarAndLeavesTheOthers) {
  GameHarness game;
  ASSERT_TRUE(game.loaded());
  game.Step();
  const Vec3 avatar = game.user()->fighter->transform()->position();
  // Ahead of the avatar on its first platform; the pelvis stands 0.94 up.
  const float aheads[] = {2.0f, 8.5f, 9.4f, 10.5f, 13.0f};
  std::vector<Enemy*> enemies;
  float x = -1.5f;
  for (float ahead : aheads) {
    auto made = game.runtime().assets().Instantiate(game.scene(), "templates/enemies/EnemyClassic",
                                                   avatar + Vec3{x, 0, ahead}, Quat::Euler(0, 180, 0));
    ASSERT_TRUE(made.ok());
    enemies.push_back(made.value()->GetComponent<Enemy>());
    enemies.back()->aiScript->isStatic = true;
    x = -x;
  }
  game.RunSeconds(0.3);
  // Measured before the revive and from the pelvis, not the root: the third enemy is about
  // sqrt(9.4² + 1.5² + 0.94²) = 9.57 away and the fourth beyond 10, so three count as near.
  std::vector<bool> near;
  for (Enemy* enemy : enemies)
    near.push_back(Vec3::Distance(enemy->pelvisObject()->transform()->position(), avatar) < 10);
  ASSERT_EQ(std::count(near.begin(), near.end(), true), 3) << "the placement straddles the radius";

  game.user()->Revive();
  game.RunSeconds(0.5);  // the fade to black, then the clearing
  for (size_t i = 0; i < enemies.size(); ++i) {
    SCOPED_TRACE(aheads[i]);
    EXPECT_EQ(enemies[i]->dead, near[i]);
  }
  game.RunSeconds(1.5);
  EXPECT_TRUE(game.user()->gameIsRunning) << "the attempt goes on";
}

}  // namespace
}  // namespace kp::test
