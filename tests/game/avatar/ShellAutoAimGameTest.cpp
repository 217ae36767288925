/*
 * Arms the auto-aim booster with two enemies standing ahead, then follows single knives from the
 * hand to what they strike. A throw at the sky passes no collider and must curve to the nearer
 * face, while a throw at a tapped damageable must fly straight. Each test takes the knife from the
 * hand before throwing, because the hand later holds another one, and waits on the knife's or
 * weapon's own flags instead of fixed times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "WeaponGameScene.h"
#include "platform/math/Bezier.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

namespace kp::test {
namespace {

// The auto-aim booster armed: knives burn and home onto faces.
class AutoAimGame : public WeaponGame {
 protected:
  void SetUp() override {
    WeaponGame::SetUp();
    near = PlaceEnemy(7, 1.2f);
    far = PlaceEnemy(11, -1.5f);
    ASSERT_TRUE(near && far);
    game.RunSeconds(0.3);
    // Armed last, once the enemies have had time to settle and a knife is in the hand.
    weapon->ChangeWeaponMode(AutoAim(), false);
  }

  Enemy* near = nullptr;
  Enemy* far = nullptr;
};

TEST_F(AutoAimGame, TheKnifeInTheHandBurnsFromItsOwnMeshAndTheNextOneToo) {
  EXPECT_TRUE(weapon->autoHeadshotAim);
  EXPECT_FALSE(weapon->currentBooster) << "the knife stays the weapon";
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::default_throw);
  for (int knife = 0; knife < 2; ++knife) {
    SCOPED_TRACE(knife == 0 ? "the knife in the hand when armed" : "the knife after a throw");
    // Fetched anew on each pass, since the first pass throws its knife away.
    Shell* held = InHand();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(held->magicFire);
    EXPECT_TRUE(held->magicFire->transform()->IsChildOf(held->transform()));
    EXPECT_TRUE(held->magicFire->isPlaying());
    auto* blade = held->model->GetComponentInChildren<MeshRenderer>();
    for (ParticleSystem* system : held->magicFire->gameObject()->GetComponentsInChildren<ParticleSystem>()) {
      EXPECT_EQ(system->shape.shapeType, ParticleShapeType::MeshRenderer);
      // The flames must come from this knife's own blade, not from a mesh shared between knives.
      EXPECT_EQ(system->shape.meshRenderer.get(), blade);
    }
    game.RunSeconds(0.2);
    EXPECT_GT(held->magicFire->particleCount(), 0) << "it is alight";
    weapon->Throw(eye()->position() + Vec3{0, 60, 20}, false, nullptr);
    // The second pass needs a knife in the hand, so wait until the weapon is ready again.
    ASSERT_TRUE(game.RunUntil([&] { return weapon->readyToThrow; }, 2));
  }
}

TEST_F(AutoAimGame, ATapOnEmptySkySendsTheKnifeAlongABentPathIntoTheNearestEnemysHead) {
  Shell* knife = InHand();
  weapon->Throw(eye()->position() + Vec3{0, 60, 20}, false, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return knife->autoAim; }, 1));
  const Vec3 start = weapon->shellSpawnPoint->transform()->position();
  const Vec3 face = near->face->transform()->position();
  // The wait ends on a frame boundary, so the knife may already have flown one frame's distance.
  EXPECT_LT(Vec3::Distance(knife->transform()->position(), start), Shell::kAutoAimSpeed * GameHarness::kFrame + 0.01f)
      << "it starts from the spawn point";
  EXPECT_FALSE(knife->nailToWalls);
  EXPECT_FALSE(knife->deathTween.IsActive()) << "a computed path does not remove itself";
  EXPECT_GE(knife->pathBend(), -90);
  EXPECT_LT(knife->pathBend(), 90);
  // Zero degrees bends straight up and -90 fully sideways, so within this range the path never
  // bends downward.
  const Vec3 bend = Quat::AngleAxis(knife->pathBend(), Vec3::forward) * Vec3::up;
  const Vec3 middle = (start + face) * 0.5f + bend * 2.0f;

  // Halfway (time over the straight distance at 10 units/s) it is off the
  // straight line by the bend, on the curve.
  const float flight = Vec3::Distance(start, face) / Shell::kAutoAimSpeed;
  game.RunSeconds(flight * 0.5);
  const Vec3 at = knife->transform()->position();
  float offCurve = std::numeric_limits<float>::infinity();
  // The closest of about 200 samples is taken, so this checks the shape of the path and not its
  // timing.
  for (float t = 0; t <= 1; t += 0.005f) offCurve = std::min(offCurve, Vec3::Distance(at, QuadraticBezier(start, middle, face, t)));
  EXPECT_LT(offCurve, 0.05f);
  // At t = 0.5 a quadratic curve covers half the way to its control point: 2 units of bend give 1
  // unit off the line, and 0.7 leaves slack.
  EXPECT_GT(Vec3::Dot(at - (start + face) * 0.5f, bend), 0.7f);

  ASSERT_TRUE(game.RunUntil([&] { return knife->isCollision; }, flight));
  game.Step();
  EXPECT_TRUE(near->dead) << "a head hit";
  EXPECT_FALSE(far->dead);
  EXPECT_FLOAT_EQ(far->HP, 4);
  EXPECT_EQ(knife->transform()->parent()->gameObject()->layer(), GameLayers::kEnemyHead);
}

TEST_F(AutoAimGame, ATapOnADamageableThatIsNoEnemyThrowsStraightAtIt) {
  const int buttonLayer = game.engine().layers().NameToLayer("Button");
  ASSERT_GE(buttonLayer, 0);
  SceneObject* button = PlaceSlab(buttonLayer, eye()->position() + eye()->forward() * 5 + Vec3{-1.5f, 0, 0},
                                  eye()->forward(), {0.6f, 0.6f, 0.2f});
  auto* recorder = button->AddComponent<HitRecorder>();
  game.Step();
  Shell* knife = InHand();
  // Here the tapped collider is passed along, unlike in the throws at the sky.
  weapon->Throw(button->transform()->position(), false, button->GetComponent<Collider>());
  // The knife loses its parent when it leaves the hand, which marks the launch.
  ASSERT_TRUE(game.RunUntil([&] { return knife->transform()->parent() == nullptr; }, 1));
  EXPECT_FALSE(knife->autoAim);
  EXPECT_TRUE(knife->nailToWalls);
  EXPECT_TRUE(knife->deathTween.IsActive()) << "a ballistic launch";
  ASSERT_TRUE(knife->rg);
  const Vec3 toButton = (button->transform()->position() - knife->transform()->position()).normalized();
  // A cosine of 0.99 allows about 8 degrees between the flight and the line to the button.
  EXPECT_GT(Vec3::Dot(knife->rg->velocity().normalized(), toButton), 0.99f);
  game.RunSeconds(1);
  ASSERT_EQ(recorder->hits.size(), 1u);
  EXPECT_EQ(recorder->hits.front().shell, knife);
  EXPECT_FALSE(near->knockDown || near->dead);
}

TEST_F(AutoAimGame, BackToThePlainKnifeItStopsBurningAndThrowsStraight) {
  weapon->SetDefaultWeapon(false, true);
  EXPECT_FALSE(weapon->autoHeadshotAim);
  Shell* knife = InHand();
  ASSERT_TRUE(knife->magicFire);
  // The knife already in the hand keeps its fire object, which merely stops emitting; the next
  // knife has none.
  EXPECT_FALSE(knife->magicFire->isEmitting());
  weapon->Throw(eye()->position() + eye()->forward() * 20, false, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return knife->transform()->parent() == nullptr; }, 1));
  EXPECT_FALSE(knife->autoAim);
  ASSERT_TRUE(game.RunUntil([&] { return weapon->readyToThrow; }, 1));
  EXPECT_FALSE(InHand()->magicFire) << "the next knife is a plain one";
}

}  // namespace
}  // namespace kp::test
