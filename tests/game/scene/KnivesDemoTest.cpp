#include <gtest/gtest.h>

#include "../../../app/KnivesDemo.h"
#include "characters/Enemy.h"
#include "platform/log/LogCapture.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

Enemy* Named(Scene& scene, std::string_view name) {
  for (Enemy* enemy : scene.FindObjectsOfType<Enemy>())
    if (enemy->gameObject()->name() == name) return enemy;
  return nullptr;
}

// The demo's pictures are taken at fixed times, so its script must still fit
// the stage: every knife finds its target and does what the pictures show.
TEST(KnivesDemoTest, TheScriptKnocksDownPinsAndHitsAHeadWithoutAWarning) {
  LogCapture log(LogCapture::Console::Keep);
  GameHarness::Options options;
  options.beforeLoad = [](GameRuntime& runtime) { demo::KnivesDemo::PickStage(runtime.engine()); };
  GameHarness game(options);
  ASSERT_TRUE(game.loaded());
  demo::KnivesDemo knives(game.engine());
  game.runtime().input().SetSource(&knives);
  Enemy* walker = Named(game.scene(), "Enemy_1");
  Enemy* byTheWall = Named(game.scene(), "Enemy_2");
  Enemy* onTheRight = Named(game.scene(), "Enemy_3");
  ASSERT_TRUE(walker && byTheWall && onTheRight);

  ASSERT_TRUE(game.RunUntil([&] { return knives.done(); }, 30)) << "every knife of the script was thrown";
  game.RunSeconds(0.5);  // the last knife's flight

  EXPECT_TRUE(byTheWall->isNail) << "pinned to the terrace wall";
  EXPECT_TRUE(onTheRight->dead);
  EXPECT_FALSE(walker->dead) << "a torso hit only knocks a fresh enemy down";
  EXPECT_FALSE(game.user()->fighter->dead);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace kp::test
