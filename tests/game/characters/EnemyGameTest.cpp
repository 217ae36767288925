#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "level/Waypoint.h"
#include "platform/assets/Assets.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameHarness.h"

namespace kp::test {
namespace {

// The classic enemy template placed on the first stage of the real game scene.
class EnemyGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    game.Step();
    ASSERT_NE(game.user(), nullptr);
    ASSERT_NE(game.user()->fighter.get(), nullptr);
  }

  // An enemy standing at `at` (on the quay in front of the avatar), facing the avatar.
  Enemy* Place(Vec3 at) {
    auto made = game.runtime().assets().Instantiate(game.scene(), "templates/enemies/EnemyClassic", at,
                                                   Quat::Euler(0, 180, 0));
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    if (!made.ok()) return nullptr;
    Enemy* enemy = made.value()->GetComponent<Enemy>();
    EXPECT_NE(enemy, nullptr);
    return enemy;
  }

  static Transform* Part(Enemy* enemy, const char* name) {
    Transform* t = enemy->transform()->FindDescendant(name);
    EXPECT_NE(t, nullptr) << name;
    return t;
  }
  // The head's origin (its neck) stands 1.52 above the feet.
  static float HeadHeight(Enemy* enemy) { return Part(enemy, "Head")->position().y; }

  GameHarness game;
};

TEST_F(EnemyGame, TheTemplateIsAWholeRagdollWithItsHitZonesOnTheirLayers) {
  LogCapture log(LogCapture::Console::Keep);
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  EXPECT_EQ(enemy->gameObject()->layer(), GameLayers::kMainEnemy);
  ASSERT_NE(enemy->rg.get(), nullptr);
  EXPECT_TRUE(enemy->rg->isKinematic);
  ASSERT_EQ(enemy->rgSegments.size(), 11u);
  for (const Handle<Rigidbody>& segment : enemy->rgSegments) EXPECT_TRUE(segment) << "every segment is bound";
  ASSERT_NE(enemy->pelvisBody(), nullptr);
  EXPECT_EQ(enemy->pelvisObject()->name(), "Hips");
  EXPECT_TRUE(enemy->face && enemy->mesh && enemy->weapon && enemy->checkGround && enemy->skelet);
  EXPECT_NE(enemy->aiScript.get(), nullptr);
  EXPECT_FLOAT_EQ(enemy->HP, 4);

  const struct {
    const char* part;
    int layer;
  } zones[] = {{"Head", GameLayers::kEnemyHead},         {"Spine", GameLayers::kEnemyBody},
               {"Hips", GameLayers::kEnemyBody},         {"LeftUpperArm", GameLayers::kEnemyPart},
               {"RightLowerArm", GameLayers::kEnemyPart}, {"LeftLowerLeg", GameLayers::kEnemyPart}};
  for (const auto& zone : zones) EXPECT_EQ(Part(enemy, zone.part)->gameObject()->layer(), zone.layer) << zone.part;

  // The three faces can be told apart.
  const auto& m = enemy->enemyMaterials;
  ASSERT_TRUE(m.defaultFace && m.knockFace && m.deadFace);
  EXPECT_NE(m.defaultFace->color(), m.knockFace->color());
  EXPECT_NE(m.knockFace->color(), m.deadFace->color());
}

TEST_F(EnemyGame, StandsUprightAndStillForThreeSecondsBeforeAndDuringTheAttempt) {
  for (bool running : {false, true}) {
    SCOPED_TRACE(running ? "attempt running (a static enemy)" : "before the start");
    Enemy* enemy = Place({running ? -1.5f : 1.5f, 0, 9});
    ASSERT_NE(enemy, nullptr);
    if (running) {
      enemy->aiScript->isStatic = true;
      game.user()->RunGame();
    }
    game.RunSeconds(0.3);  // settles onto its feet
    std::vector<Vec3> start;
    for (const Handle<Rigidbody>& s : enemy->rgSegments) start.push_back(s->transform()->position());
    game.RunSeconds(3);
    EXPECT_FALSE(enemy->dead);
    EXPECT_FALSE(enemy->knockDown);
    EXPECT_GT(HeadHeight(enemy), 1.4f);
    for (size_t i = 0; i < start.size(); ++i)
      EXPECT_LT(Vec3::Distance(start[i], enemy->rgSegments[i]->transform()->position()), 0.05f)
          << enemy->rgSegments[i]->gameObject()->name();
  }
}

TEST_F(EnemyGame, AHeadHitKillsAFreshEnemyAndGreysItsFace) {
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  game.RunSeconds(0.3);
  const int killsBefore = Level::instance ? Level::instance->countKillEnemy() : 0;
  enemy->TakeHit(Part(enemy, "Head"), nullptr);
  EXPECT_TRUE(enemy->dead);
  EXPECT_LE(enemy->HP, 0);
  ASSERT_NE(Level::instance.get(), nullptr);
  EXPECT_EQ(Level::instance->countKillEnemy(), killsBefore + 1);
  ASSERT_NE(enemy->face.get(), nullptr);
  EXPECT_EQ(enemy->face->material()->color(), Color(0.5f, 0.5f, 0.5f, 1));
  // The dead ragdoll goes limp and falls.
  game.RunSeconds(2);
  EXPECT_LT(HeadHeight(enemy), 1.0f);
}

TEST_F(EnemyGame, FourBodyHitsKillAndEachKnocksTheEnemyDown) {
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  game.RunSeconds(0.3);
  for (int hit = 1; hit <= 4; ++hit) {
    SCOPED_TRACE("hit " + std::to_string(hit));
    enemy->TakeHit(Part(enemy, hit % 2 ? "Spine" : "Hips"), nullptr);
    EXPECT_FLOAT_EQ(enemy->HP, static_cast<float>(4 - hit));
    EXPECT_TRUE(enemy->knockDown);
    EXPECT_EQ(enemy->dead, hit == 4);
    if (hit < 4) {
      EXPECT_EQ(enemy->face->sharedMaterial(), enemy->enemyMaterials.knockFace);
    }
    game.RunSeconds(0.5);
  }
}

TEST_F(EnemyGame, AKnockedDownEnemyLiesAtLeastThreeAndAHalfSecondsThenStandsUpAgain) {
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  game.RunSeconds(0.3);
  enemy->TakeHit(Part(enemy, "Spine"), nullptr);
  const double hitAt = game.engine().time().unscaledTime();
  game.RunSeconds(1.5);
  EXPECT_LT(HeadHeight(enemy), 1.0f) << "limp after the hit";
  ASSERT_TRUE(game.RunUntil([&] { return !enemy->knockDown; }, 8));
  EXPECT_GE(game.engine().time().unscaledTime() - hitAt, 3.5);
  game.RunSeconds(0.5);
  EXPECT_GT(HeadHeight(enemy), 1.4f) << "upright again";
  EXPECT_EQ(enemy->face->sharedMaterial(), enemy->enemyMaterials.defaultFace);
  EXPECT_FALSE(enemy->dead);
  EXPECT_FLOAT_EQ(enemy->HP, 3);
}

TEST_F(EnemyGame, ADeadEnemyReleasesItsStopAndTheAvatarWalksOn) {
  WaypointsManager* path = WaypointsManager::instance.get();
  ASSERT_NE(path, nullptr);
  Waypoint* fight = nullptr;
  for (const Handle<Waypoint>& w : path->waypoints)
    if (w && w->type == Waypoint::Type::Enemy) {
      fight = w.get();
      break;
    }
  ASSERT_NE(fight, nullptr);
  const Vec3 stop = fight->transform()->position();
  // Out of reach of the avatar (not noticed either: a static enemy never walks).
  Enemy* enemy = Place(stop + Vec3{1, 0, 4});
  ASSERT_NE(enemy, nullptr);
  enemy->aiScript->isStatic = true;
  game.Step();
  fight->AssignClosestEnemies();
  ASSERT_TRUE(std::any_of(fight->enemiesList.begin(), fight->enemiesList.end(),
                          [&](const Handle<Collider>& c) { return c && c->GetComponent<Enemy>() == enemy; }));

  game.user()->RunGame();
  ASSERT_TRUE(game.RunUntil([&] { return path->currentWaypoint.get() == fight; }, 30));
  game.RunSeconds(3);
  EXPECT_EQ(path->currentWaypoint.get(), fight) << "the stop holds the avatar while its enemy lives";
  enemy->TakeHit(Part(enemy, "Head"), nullptr);
  EXPECT_TRUE(fight->enemiesList.empty());
  EXPECT_TRUE(game.RunUntil([&] { return path->currentWaypoint.get() != fight; }, 10)) << "walks on";
}

}  // namespace
}  // namespace kp::test
