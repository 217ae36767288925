#include <gtest/gtest.h>

#include <vector>

#include "WeaponGameScene.h"
#include "characters/ProceduralRagdoll.h"
#include "characters/RagdollMovement.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"

namespace kp::test {
namespace {

struct PinCase {
  const char* name;
  EnemyType type;
  float gap;  // from where the knife meets the torso to the wall behind, along the throw
  bool pinnedAtOnce;
};

class ShellPinScene : public WeaponGame {
 protected:
  // A standing enemy with a wall `gap` behind the front of its torso, seen
  // from the knife in the hand; returns the point the knife is thrown at.
  Vec3 StandBeforeWall(Enemy* enemy, float gap) {
    game.RunSeconds(0.3);  // settles onto its feet
    const Vec3 from = InHand()->transform()->position();
    const Vec3 aim = Part(enemy, "Spine")->position();
    const Vec3 dir = (aim - from).normalized();
    RaycastHit front;
    const LayerMask zones = (1u << GameLayers::kEnemyBody) | (1u << GameLayers::kEnemyHead) | (1u << GameLayers::kEnemyPart);
    EXPECT_TRUE(PhysicsWorld::Of(game.engine())->Raycast(from, dir, front, 20, zones));
    Vec3 away = dir;
    away.y = 0;
    PlaceSlab(GameLayers::kWall, front.point + away.normalized() * gap, away.normalized());
    return aim;
  }

  // The ragdoll's own knees and elbows are hinges too.
  static size_t HingeCount(Enemy* enemy) { return enemy->gameObject()->GetComponentsInChildren<HingeJoint>(true).size(); }

  // Runs until the knife's first hit, then exactly one physics step: the
  // first wall check, before the struck body has moved.
  Shell* ThrowAndTakeTheFirstStep(Vec3 aim) {
    Shell* knife = InHand();
    weapon->Throw(aim, false, nullptr);
    EXPECT_TRUE(game.RunUntil([&] { return knife->isCollision; }, 2));
    game.engine().Frame(game.engine().time().fixedDeltaTime());
    return knife;
  }
};

class ShellPin : public ShellPinScene, public ::testing::WithParamInterface<PinCase> {};

TEST_P(ShellPin, AKnifeInTheTorsoPinsTheEnemyToAWallJustBehindItAtOnce) {
  const PinCase& c = GetParam();
  Enemy* enemy = PlaceEnemy(6, 0, c.type);
  ASSERT_NE(enemy, nullptr);
  const Vec3 aim = StandBeforeWall(enemy, c.gap);
  Shell* knife = ThrowAndTakeTheFirstStep(aim);
  ASSERT_TRUE(knife->isCollision);
  ASSERT_TRUE(knife->hitPart) << "the knife struck a segment";
  EXPECT_EQ(knife->enemy.get(), enemy);
  EXPECT_EQ(enemy->isNail, c.pinnedAtOnce);
  if (!c.pinnedAtOnce) return;

  EXPECT_TRUE(enemy->dead) << "the pin does the one-shot 3";
  Rigidbody* part = knife->hitPart.get();
  std::vector<HingeJoint*> hinges = part->gameObject()->GetComponents<HingeJoint>();
  ASSERT_FALSE(hinges.empty());
  HingeJoint* hinge = hinges.back();
  EXPECT_FALSE(hinge->connectedBody) << "a static wall: the part hangs from the world";
  EXPECT_EQ(part->constraints, RigidbodyConstraints::FreezeRotation);
  for (const Handle<Rigidbody>& segment : enemy->rgSegments) {
    if (segment.get() != part) {
      EXPECT_EQ(segment->constraints, RigidbodyConstraints::None) << segment->gameObject()->name();
    }
  }
  EXPECT_FALSE(enemy->aiScript->enabled());
  if (enemy->ragdollMovement) {
    EXPECT_FALSE(enemy->ragdollMovement->enabled());
  }
  if (enemy->proceduralRagdoll) {
    EXPECT_FALSE(enemy->proceduralRagdoll->enabled());
  }

  const size_t hingesAtPin = HingeCount(enemy);
  // It hangs there: the struck part stays by the wall.
  const Vec3 pinnedAt = part->transform()->position();
  game.RunSeconds(2);
  EXPECT_LT(Vec3::Distance(part->transform()->position(), pinnedAt), 0.3f);
  EXPECT_EQ(HingeCount(enemy), hingesAtPin) << "pinned once";
}

INSTANTIATE_TEST_SUITE_P(Reach, ShellPin,
                         ::testing::Values(PinCase{"ClassicAtPointFour", EnemyType::classic, 0.4f, true},
                                           PinCase{"ClassicAtPointSix", EnemyType::classic, 0.6f, false},
                                           PinCase{"BigAtPointSixFive", EnemyType::big, 0.65f, true}),
                         [](const ::testing::TestParamInfo<PinCase>& info) { return info.param.name; });

TEST_F(ShellPinScene, AnAutoAimedKnifeNeverPins) {
  Enemy* enemy = PlaceEnemy(6);
  ASSERT_NE(enemy, nullptr);
  StandBeforeWall(enemy, 0.3f);
  weapon->ChangeWeaponMode(AutoAim(), false);
  const size_t hingesBefore = HingeCount(enemy);
  Shell* knife = InHand();
  // A tap on the sky: the knife goes for the face, in front of the wall.
  weapon->Throw(eye()->position() + Vec3{0, 50, 30}, false, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return knife->isCollision; }, 3));
  EXPECT_TRUE(knife->autoAim);
  EXPECT_FALSE(knife->nailToWalls);
  game.RunSeconds(1);
  EXPECT_FALSE(enemy->isNail);
  EXPECT_FALSE(knife->checkWall);
  EXPECT_EQ(HingeCount(enemy), hingesBefore) << "no hinge to the wall";
}

}  // namespace
}  // namespace kp::test
