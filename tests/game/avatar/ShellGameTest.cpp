#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HitRecorder.h"
#include "ShellGameScene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"

namespace kp::test {
namespace {

// The walls of the stages are boxes scaled unevenly (0.5 x 2.5 x 17); this one
// stands 4 ahead of the walking avatar's eye.
TEST_F(ShellGame, AKnifeTappedAtAWallSticksInItWithItsHandleOutAndStays) {
  Transform* eye = camera().transform();
  Vec3 ahead = eye->forward();
  ahead.y = 0;
  ahead = ahead.normalized();
  Collider* wall = PlaceSlab(GameLayers::kWall, eye->position() + ahead * 4, ahead, {8, 4, 0.5f})->GetComponent<Collider>();
  game.Step();
  game.TapScreen(game.ScreenPointOf(eye->position() + ahead * 4));
  Shell* knife = nullptr;
  ASSERT_TRUE(game.RunUntil([&] {
    for (Shell* s : Thrown())
      if (s->isPierced()) knife = s;
    return knife != nullptr;
  }, 1));
  game.Step();  // the body goes at the end of the frame it stuck in

  EXPECT_TRUE(knife->isCollision);
  EXPECT_TRUE(knife->transform()->IsChildOf(wall->transform()));
  EXPECT_EQ(knife->GetComponent<Rigidbody>(), nullptr);
  for (Collider* col : knife->gameObject()->GetComponentsInChildren<Collider>(true)) EXPECT_FALSE(col->enabled());
  // Not sheared by the wall box's uneven scale.
  const Vec3 scale = knife->transform()->lossyScale();
  EXPECT_NEAR(scale.x, 1, 1e-3f);
  EXPECT_NEAR(scale.y, 1, 1e-3f);
  EXPECT_NEAR(scale.z, 1, 1e-3f);
  // The blade's tip is inside the wall, the handle outside it.
  Transform* model = knife->model->transform();
  const Vec3 tip = model->TransformPoint({0, 0, 0.13f});
  const Vec3 handle = model->TransformPoint({0, 0, -0.068f});
  EXPECT_EQ(wall->ClosestPoint(tip), tip);
  EXPECT_GT((wall->ClosestPoint(handle) - handle).magnitude(), 0.05f);
  EXPECT_FALSE(knife->trail->activeSelf());

  const Vec3 stuckAt = knife->transform()->position();
  Handle<Shell> kept = knife;
  game.RunSeconds(Shell::kLifetime + 1);
  ASSERT_TRUE(kept) << "a stuck knife outlives its timer";
  EXPECT_EQ(kept->transform()->position(), stuckAt);
}

class ShellTimeScale : public ShellGame, public ::testing::WithParamInterface<float> {};

TEST_P(ShellTimeScale, AKnifeThatHitsNothingRemovesItselfSevenRealSecondsAfterItsLaunch) {
  game.engine().time().SetTimeScale(GetParam());
  Shell* knife = InHand();
  Handle<Shell> flying = knife;
  const Vec3 sky = camera().transform()->position() + Vec3{0, 200, 40};
  weapon->Throw(sky, true, nullptr);
  ASSERT_TRUE(game.RunUntil([&] { return knife->transform()->parent() == nullptr; }, 5));
  ASSERT_TRUE(knife->rg);
  knife->rg->useGravity = false;  // nothing to come down on: it flies on into the sky
  game.RunSeconds(Shell::kLifetime - 0.1);
  ASSERT_TRUE(flying);
  EXPECT_FALSE(flying->isCollision);
  game.RunSeconds(0.2);
  EXPECT_FALSE(flying);
}

INSTANTIATE_TEST_SUITE_P(Scales, ShellTimeScale, ::testing::Values(1.0f, 0.1f), TimeScaleName);

struct TargetCase {
  const char* name;
  const char* layer;
  int hits;    // TakeHit calls expected
  bool sticks;  // in the zone
};

class ShellTarget : public ShellGame, public ::testing::WithParamInterface<TargetCase> {};

// A damageable object in front of the avatar whose hit zone is a child box:
// the knife finds the damage interface on the zone's parent.
TEST_P(ShellTarget, AKnifeReportsItsFirstHitOnceWithTheTouchedTransform) {
  const TargetCase& c = GetParam();
  const int layer = game.engine().layers().NameToLayer(c.layer);
  ASSERT_GE(layer, 0);
  Transform* eye = camera().transform();
  SceneObject* target = game.scene().CreateObject("Target");
  target->transform()->SetPosition(eye->position() + eye->forward() * 6);
  target->transform()->SetRotation(eye->rotation());
  auto* recorder = target->AddComponent<HitRecorder>();
  SceneObject* zone = game.scene().CreateObject("Zone", target->transform());
  zone->SetLayer(layer);
  zone->transform()->SetLocalScale({2, 2, 0.5f});
  zone->AddComponent<BoxCollider>();
  game.Step();

  weapon->Throw(target->transform()->position(), false, nullptr);
  game.RunSeconds(1.5);
  ASSERT_EQ(static_cast<int>(recorder->hits.size()), c.hits);
  const std::vector<Shell*> thrown = Thrown();
  ASSERT_EQ(thrown.size(), 1u);
  Shell* knife = thrown.front();
  // What it does after (bouncing onto the floor) is not the zone's business.
  EXPECT_EQ(knife->isPierced() && knife->transform()->IsChildOf(zone->transform()), c.sticks);
  if (c.hits > 0) {
    EXPECT_TRUE(knife->isCollision);
    EXPECT_EQ(recorder->hits.front().targetHit, zone->transform());
    EXPECT_EQ(recorder->hits.front().shell, knife);
  }
  EXPECT_EQ(recorder->busterHits, 0);
}

INSTANTIATE_TEST_SUITE_P(Layers, ShellTarget,
                         ::testing::Values(TargetCase{"PierceLayerSticks", "Destructible", 1, true},
                                           TargetCase{"HitLayerBounces", "Glass", 1, false},
                                           TargetCase{"OutsideTheHitLayersIsNoHit", "Pickup", 0, false}),
                         [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kp::test
