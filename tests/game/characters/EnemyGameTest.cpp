/*
 * Drives the classic enemy template through hits, knock-downs, getting up, death, booster shells
 * and physics failures in the loaded game scene. Place creates an enemy, Part finds one of its
 * limbs by name, and that limb is handed to TakeHit or TakeHitBuster as the place of the hit.
 * Damage and flags are read straight after the call, while falling and standing up need game time
 * and are judged by the height of the head. The attempt stays unstarted unless a test calls
 * RunGame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "avatar/IShell.h"
#include "avatar/Shell.h"
#include "characters/AI.h"
#include "characters/Condition.h"
#include "characters/Enemy.h"
#include "characters/ProceduralRagdoll.h"
#include "characters/RagdollMovement.h"
#include "core/GameLayers.h"
#include "level/Waypoint.h"
#include "platform/assets/Assets.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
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
    // Reports failures with EXPECT and returns null, since ASSERT cannot be used in a function
    // that returns a value. Unlike a stop's own enemies, the new one belongs to no stop until a
    // test assigns it.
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
  // A knife of the game's template, held at `at` (its Shell gives the hit's place).
  Shell* KnifeAt(Vec3 at) {
    auto made = game.runtime().assets().Instantiate(game.scene(), "templates/knives/Knife", at, Quat::identity);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value()->GetComponentInChildren<Shell>() : nullptr;
  }
  const std::vector<TemplateRef>& hitParticles() { return game.user()->settings.hitParticles; }

  // The head's origin (its neck) stands 1.52 above the feet.
  static float HeadHeight(Enemy* enemy) { return Part(enemy, "Head")->position().y; }

  GameHarness game;
};

TEST_F(EnemyGame, TheTemplateIsAWholeRagdollWithItsHitZonesOnTheirLayers) {
  // Opened before the enemy is created, so warnings and errors raised while the template is being
  // instantiated are counted too.
  LogCapture log(LogCapture::Console::Keep);
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  EXPECT_EQ(enemy->gameObject()->layer(), GameLayers::kMainEnemy);
  ASSERT_NE(enemy->rg.get(), nullptr);
  EXPECT_TRUE(enemy->rg->isKinematic);
  ASSERT_EQ(enemy->rgSegments.size(), 11u);
  // The size check alone would pass with empty handles in the list, so each one is tested as well.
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
    // The two enemies stand on opposite sides of the path, as the first stays in the scene while
    // the second case runs.
    SCOPED_TRACE(running ? "attempt running (a static enemy)" : "before the start");
    // Out of reach of the avatar walking the path at x = 0.
    Enemy* enemy = Place({running ? -2.8f : 2.8f, 0, 9});
    ASSERT_NE(enemy, nullptr);
    if (running) {
      // A static enemy does not walk at the avatar, so movement during the attempt would come from
      // the ragdoll failing to hold its pose.
      enemy->aiScript->isStatic = true;
      game.user()->RunGame();
    }
    game.RunSeconds(0.3);  // settles onto its feet
    // Every segment is compared with its own start, so a single sagging limb is caught even when
    // the head stays up.
    std::vector<Vec3> start;
    for (const Handle<Rigidbody>& s : enemy->rgSegments) start.push_back(s->transform()->position());
    game.RunSeconds(3);
    EXPECT_FALSE(enemy->dead);
    EXPECT_FALSE(enemy->knockDown);
    // An upright head is at about 1.52, so 1.4 allows a slight sag. The tests for a fallen enemy
    // use 1.0 as the upper limit.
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
  // The count is compared as a difference, so kills from before this hit do not matter. Without a
  // level yet, it starts from 0.
  const int killsBefore = Level::instance ? Level::instance->countKillEnemy() : 0;
  // One hit on the head is fatal at the full 4 HP, while a hit on the body takes a single point.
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
    // Odd hits go to the spine and even ones to the hips. Both are body zones, so the HP runs 3,
    // 2, 1, 0.
    enemy->TakeHit(Part(enemy, hit % 2 ? "Spine" : "Hips"), nullptr);
    EXPECT_FLOAT_EQ(enemy->HP, static_cast<float>(4 - hit));
    EXPECT_TRUE(enemy->knockDown);
    EXPECT_EQ(enemy->dead, hit == 4);
    // The fourth hit is left out because the enemy is then dead and no longer wears the
    // knocked-down face.
    if (hit < 4) {
      EXPECT_EQ(enemy->face->sharedMaterial(), enemy->enemyMaterials.knockFace);
    }
    // Half a second is far too short for getting up, so hits 2 to 4 land on an enemy that is
    // already down and must still count.
    game.RunSeconds(0.5);
  }
}

TEST_F(EnemyGame, AKnockedDownEnemyLiesAtLeastThreeAndAHalfSecondsThenStandsUpAgain) {
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  game.RunSeconds(0.3);
  enemy->TakeHit(Part(enemy, "Spine"), nullptr);
  // Read right after the hit, on the unscaled clock, and the same clock is used for the comparison
  // once the enemy is up.
  const double hitAt = game.engine().time().unscaledTime();
  game.RunSeconds(1.5);
  EXPECT_LT(HeadHeight(enemy), 1.0f) << "limp after the hit";
  ASSERT_TRUE(game.RunUntil([&] { return !enemy->knockDown; }, 8));
  EXPECT_GE(game.engine().time().unscaledTime() - hitAt, 3.5);
  game.RunSeconds(0.5);
  EXPECT_GT(HeadHeight(enemy), 1.4f) << "upright again";
  EXPECT_EQ(enemy->face->sharedMaterial(), enemy->enemyMaterials.defaultFace);
  EXPECT_FALSE(enemy->dead);
  // Getting up does not give back the point lost to the hit.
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
  // Beside the stop on its platform, out of reach of the avatar (a static enemy never walks).
  Enemy* enemy = Place(stop + Vec3{2.8f, 0, -1});
  ASSERT_NE(enemy, nullptr);
  enemy->aiScript->isStatic = true;
  game.Step();
  fight->AssignClosestEnemies();
  // Makes sure the stop really holds this enemy; otherwise the wait checked below would say
  // nothing about it.
  ASSERT_TRUE(std::any_of(fight->enemiesList.begin(), fight->enemiesList.end(),
                          [&](const Handle<Collider>& c) { return c && c->GetComponent<Enemy>() == enemy; }));

  game.user()->RunGame();
  ASSERT_TRUE(game.RunUntil([&] { return path->currentWaypoint.get() == fight; }, 30));
  game.RunSeconds(3);
  EXPECT_EQ(path->currentWaypoint.get(), fight) << "the stop holds the avatar while its enemy lives";
  enemy->TakeHit(Part(enemy, "Head"), nullptr);
  // No game step lies between the hit and this check, so the death itself has to take the enemy
  // off the list. The avatar leaves afterwards, as the game runs on.
  EXPECT_TRUE(fight->enemiesList.empty());
  EXPECT_TRUE(game.RunUntil([&] { return path->currentWaypoint.get() != fight; }, 10)) << "walks on";
}

TEST_F(EnemyGame, EachKnifeHitShowsItsEffectWhereTheKnifeIsAndAKillShowsTheThird) {
  ASSERT_GE(hitParticles().size(), 3u);
  const struct {
    const char* part;
    bool kills;
  } hits[] = {{"Spine", false}, {"LeftLowerLeg", false}, {"Hips", false}, {"Head", true}};
  // One enemy takes all four hits. The first three leave it alive, so the head hit at the end is
  // the one that must show the kill effect.
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  game.RunSeconds(0.3);
  for (const auto& hit : hits) {
    SCOPED_TRACE(hit.part);
    Transform* part = Part(enemy, hit.part);
    // Shifted a little from the part, 0.05 up and 0.2 towards the avatar. An effect placed at the
    // part's own origin would miss the 1e-4 tolerance below.
    const Vec3 knifeAt = part->position() + Vec3{0, 0.05f, -0.2f};
    Shell* knife = KnifeAt(knifeAt);
    ASSERT_NE(knife, nullptr);
    enemy->TakeHit(part, knife);
    EXPECT_EQ(enemy->dead, hit.kills);
    if (hit.kills) {
      EXPECT_EQ(enemy->lastHitEffect, hitParticles()[2].path);
    } else {
      // A hit that does not kill may show either of the first two effects, so both are accepted.
      // The third is kept for kills.
      EXPECT_TRUE(enemy->lastHitEffect == hitParticles()[0].path || enemy->lastHitEffect == hitParticles()[1].path)
          << enemy->lastHitEffect;
    }
    ASSERT_TRUE(enemy->lastHitEffectObject) << "the effect template is part of the game";
    EXPECT_LT(Vec3::Distance(enemy->lastHitEffectObject->transform()->position(), knifeAt), 1e-4f);
    EXPECT_EQ(enemy->lastHitEffectObject->transform()->rotation(), Quat::identity);
    game.RunSeconds(0.2);
  }
  // Effects do not pile up.
  Handle<SceneObject> last = enemy->lastHitEffectObject;
  // A handle turns false once its object is destroyed, so this shows that the last effect is
  // removed from the scene without the test's help.
  game.RunSeconds(2);
  EXPECT_FALSE(last);
}

TEST_F(EnemyGame, WithoutItsEffectsAHitWarnsOnceAndStillDamages) {
  const struct {
    const char* name;
    std::vector<TemplateRef> effects;
  } cases[] = {
      {"a short list", {TemplateRef{"templates/effects/HitSparks"}}},
      {"a missing template", {TemplateRef{"templates/effects/NoSuchEffect"}, TemplateRef{"templates/effects/NoSuchEffect"},
                              TemplateRef{"templates/effects/NoSuchEffect"}}},
  };
  float x = -1.5f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaced in the user's settings before the enemy is created. One list is too short for the
    // kill effect's index, and the other has its three entries but names no existing template.
    game.user()->settings.hitParticles = c.effects;
    Enemy* enemy = Place({x, 0, 9});
    x += 3;
    ASSERT_NE(enemy, nullptr);
    game.RunSeconds(0.3);
    // Opened after the enemy has settled, so it counts what the two hits log. The second case
    // expects a warning of its own, so having warned in the first must not silence it.
    LogCapture log(LogCapture::Console::Silence);
    enemy->TakeHit(Part(enemy, "Spine"), nullptr);
    enemy->TakeHit(Part(enemy, "Spine"), nullptr);
    EXPECT_FLOAT_EQ(enemy->HP, 2);
    EXPECT_EQ(log.Count(LogLevel::Warning, {"hitParticles"}), 1u);
    EXPECT_FALSE(enemy->lastHitEffectObject);
  }
}

TEST_F(EnemyGame, AHitDuringTheWakeUpStartsTheWaitAgain) {
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  game.RunSeconds(0.3);
  enemy->TakeHit(Part(enemy, "Spine"), nullptr);
  // If the second hit did not restart the wait, the enemy could be up about 1 s later, 3.5 s after
  // the first hit. The check below asks for 3.5 s from the second one.
  game.RunSeconds(2.5);  // lying on the ground, the wake-up under way
  ASSERT_TRUE(enemy->knockDown);
  enemy->TakeHit(Part(enemy, "Hips"), nullptr);
  const double secondHit = game.engine().time().unscaledTime();
  ASSERT_TRUE(game.RunUntil([&] { return !enemy->knockDown; }, 10));
  EXPECT_GE(game.engine().time().unscaledTime() - secondHit, 3.5) << "a whole wake-up after the second hit";
  EXPECT_FLOAT_EQ(enemy->HP, 2);
  game.RunSeconds(0.5);
  EXPECT_GT(HeadHeight(enemy), 1.4f);
}

TEST_F(EnemyGame, TheBalanceAndTheLimbAnimationFollowTheKnockDownTheWakeUpAndTheDeath) {
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  ASSERT_TRUE(enemy->proceduralRagdoll && enemy->ragdollMovement && enemy->condition);
  game.RunSeconds(0.3);
  ProceduralRagdoll& balance = *enemy->proceduralRagdoll;
  RagdollMovement& limbs = *enemy->ragdollMovement;
  EXPECT_TRUE(balance.balance);

  // Walking, the swing and isFly are switched on by hand, so that the checks after the hit see
  // them being cleared rather than never set.
  limbs.SetMovementState(true);
  enemy->Attack();
  EXPECT_TRUE(limbs.isAttack);
  enemy->condition->isFly = true;
  enemy->TakeHit(Part(enemy, "Spine"), nullptr);
  EXPECT_FALSE(balance.balance) << "a hit lets it collapse";
  EXPECT_FALSE(limbs.MovementState());
  EXPECT_FALSE(limbs.isAttack) << "and ends the swing";
  EXPECT_FALSE(enemy->isAttacking);

  // Getting up has two stages: the balance comes back first and lifts the body, and knockDown is
  // cleared later. Code that asks whether the enemy is ready has to look at knockDown, not at the
  // balance.
  ASSERT_TRUE(game.RunUntil([&] { return balance.balance; }, 6)) << "getting up turns the balance on";
  EXPECT_TRUE(enemy->knockDown) << "before the pose returns";
  EXPECT_FALSE(enemy->condition->isFly);
  ASSERT_TRUE(game.RunUntil([&] { return !enemy->knockDown; }, 3));

  enemy->TakeHit(Part(enemy, "Head"), nullptr);
  ASSERT_TRUE(enemy->dead);
  // Death switches the components themselves off, whereas a knock-down leaves them enabled and
  // only clears their state.
  EXPECT_FALSE(balance.enabled());
  EXPECT_FALSE(limbs.enabled());
}

TEST_F(EnemyGame, TheDeadMaterialIsKeptOffAShockedBody) {
  for (bool shocked : {false, true}) {
    SCOPED_TRACE(shocked ? "shocked" : "not shocked");
    Enemy* enemy = Place({shocked ? 1.5f : -1.5f, 0, 9});
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->mesh && enemy->condition);
    // A copy of the body's own material, so the two look alike and the comparison below tells them
    // apart by pointer.
    auto deadBody = std::make_shared<Material>(*enemy->mesh->material());
    enemy->enemyMaterials.onDeadChangeMaterial = true;
    enemy->enemyMaterials.dead = deadBody;
    // The condition is written directly instead of through Shocked, so the test depends on the
    // value alone and not on what else a shock does.
    if (shocked) enemy->condition->typeCondition = Condition::TypeCondition::Shocked;
    // Exactly the full HP without the forced kill, so the death comes from the HP reaching 0.
    enemy->TakeDamage(4, false);
    ASSERT_TRUE(enemy->dead);
    EXPECT_EQ(enemy->mesh->sharedMaterial() == deadBody, !shocked);
    if (shocked) {
      EXPECT_FLOAT_EQ(enemy->mesh->material()->GetFloat("_Grayscale"), 3);
    }
  }
}

// A booster shell of one kind, for the dispatch of its hit.
struct TestShell : IShell {
  // LaunchShell and Hit do nothing, so whatever happens to the enemy comes from TakeHitBuster
  // acting on the kind.
  explicit TestShell(ShellKind k) : kind(k) {}
  void LaunchShell(Vec3) override {}
  void Hit(SceneObject*) override {}
  ShellKind shellKind() const override { return kind; }
  ShellKind kind;
};

TEST_F(EnemyGame, ABoosterShellHandsItsHitToTheConditionByItsKind) {
  using Type = Condition::TypeCondition;
  const struct {
    ShellKind kind;
    Type condition;
    float hpAfter;  // the dynamite blast does 4
  } cases[] = {
      {ShellKind::FreezeShell, Type::Freeze, 4},   {ShellKind::LightingShell, Type::Shocked, 4},
      {ShellKind::ThanosShell, Type::Thanos, 4},   {ShellKind::DynamiteShell, Type::None, 0},
      {ShellKind::BazukaShell, Type::None, 0},     {ShellKind::Knife, Type::None, 4},
      {ShellKind::Other, Type::None, 4},
  };
  // Seven cases one unit apart fill x = -3 to 3. Earlier enemies stay in the scene, but each new
  // one is created after their blasts and starts with its full 4 HP.
  float x = -3;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Enemy* enemy = Place({x, 0, 12});
    x += 1;
    ASSERT_NE(enemy, nullptr);
    game.Step();
    TestShell shell(c.kind);
    SceneObject* shellObject = game.scene().CreateObject("Shell");
    // Half a unit in front of the pelvis, so that a blast has a place to push from.
    shellObject->transform()->SetPosition(enemy->pelvisObject()->transform()->position() + Vec3{0, 0, -0.5f});
    enemy->TakeHitBuster(Part(enemy, "Spine"), shellObject, &shell);
    EXPECT_EQ(enemy->condition->typeCondition, c.condition);
    EXPECT_FLOAT_EQ(enemy->HP, c.hpAfter);
    // The damage shows at once, but the push is read after two steps, when the physics has taken
    // it up.
    game.Step(2);
    if (c.hpAfter < 4) {
      EXPECT_GT(enemy->pelvisBody()->velocity().magnitude(), 1.0f) << "thrown by the blast";
    }
    // There is no check after this call; a null shell only has to be tolerated.
    enemy->TakeHitBuster(Part(enemy, "Spine"), shellObject, nullptr);  // no shell: nothing
  }
}

TEST_F(EnemyGame, ASecondShellOfTheSameKindOrAShockOnTheDeadChangesNothing) {
  using Type = Condition::TypeCondition;
  Enemy* enemy = Place({1.5f, 0, 9});
  ASSERT_NE(enemy, nullptr);
  game.Step();
  Condition& condition = *enemy->condition;
  condition.Freeze(enemy);
  condition.Freeze(enemy);
  EXPECT_EQ(condition.typeCondition, Type::Freeze);
  // Reset by hand, because the freeze would otherwise still be set and hide whether the shock was
  // refused.
  condition.typeCondition = Type::None;
  enemy->TakeDamage(4, false);
  condition.Shocked(enemy);
  EXPECT_EQ(condition.typeCondition, Type::None) << "a dead enemy is not shocked";
  // Death blocks the shock but not this condition, so the order matters: the None left by the
  // refused shock must be replaced here.
  condition.Thanos(enemy);
  EXPECT_EQ(condition.typeCondition, Type::Thanos) << "but still dissolves";
}

// Ways a ragdoll's numbers go wrong in the physics step.
struct BlowUp {
  const char* name;
  const char* segment;
  Vec3 velocity;
  bool nanPosition;
};

TEST_F(EnemyGame, ARagdollThatBlowsUpIsPutBackAtRestWithAWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each component of the second speed is a finite float, but its square is beyond the float
  // range, so the magnitude overflows to infinity. A check of the components alone would let it
  // through.
  const BlowUp cases[] = {
      {"far too fast", "RightLowerLeg", {0, 0, 400}, false},
      {"overflowing speed", "Head", {0, 3e38f, 3e38f}, false},
      {"NaN position", "Spine", {0, 0, 0}, true},
      {"NaN position", "LeftLowerArm", {0, 0, 0}, true},
  };
  // Two states times four cases give eight enemies, each placed on the same spot after the last
  // was removed.
  for (bool knocked : {false, true}) {
    for (const BlowUp& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (knocked ? ", knocked down" : ", standing"));
      Enemy* enemy = Place({1.5f, 0, 9});
      ASSERT_NE(enemy, nullptr);
      game.RunSeconds(0.3);
      if (knocked) {
        enemy->TakeHit(Part(enemy, "Spine"), nullptr);
        game.RunSeconds(1);
      }
      // The reference for the distance check below. It is the enemy's root rather than a segment,
      // because the segments are what gets thrown about.
      const Vec3 feet = enemy->transform()->position();
      Rigidbody* segment = Part(enemy, c.segment)->gameObject()->GetComponent<Rigidbody>();
      ASSERT_NE(segment, nullptr);
      // Opened after the optional knock-down, so the counts cover only what follows the damage
      // done to the segment.
      LogCapture log(LogCapture::Console::Silence);
      segment->SetVelocity(c.velocity);
      // The body refuses a NaN; a transform written between steps moves the body there.
      if (c.nanPosition) segment->transform()->SetPosition({nan, nan, nan});
      game.RunSeconds(0.5);
      for (const Handle<Rigidbody>& s : enemy->rgSegments) {
        const Vec3 p = s->position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << s->gameObject()->name();
        EXPECT_LT(Vec3::Distance(p, feet), 3.0f) << s->gameObject()->name() << " stays with the enemy";
        EXPECT_LT(s->velocity().magnitude(), 20.0f) << s->gameObject()->name();
      }
      // Exactly one warning in half a second: a repair that left bad values behind and had to be
      // repeated would raise the count.
      EXPECT_EQ(log.Count(LogLevel::Warning, {enemy->gameObject()->name(), "blew up"}), 1u);
      if (!c.nanPosition) {
        // The segment given the speed must be the one named. Checked after the physics step, the
        // fault could already have spread through the joints to its neighbours. The NaN cases are
        // not held to this.
        EXPECT_EQ(log.Count(LogLevel::Warning, {c.segment}), 1u) << "caught before the step spreads it";
      }
      if (!knocked) {
        EXPECT_GT(HeadHeight(enemy), 1.4f) << "standing as before";
      }
      // The next case uses the same position, so this ragdoll has to be gone, step included,
      // before another is placed there.
      game.scene().Destroy(enemy->gameObject());
      game.Step();
    }
  }
}

}  // namespace
}  // namespace kp::test
