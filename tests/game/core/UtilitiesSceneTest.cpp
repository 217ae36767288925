/*
 * Checks the scene helpers against real objects in a small engine harness: centre points, copying
 * components, collider containment, particle fading and mapping world points to UI positions.
 * Expected values follow from simple placements. Time-dependent helpers only progress while the
 * harness runs, so the fade is examined after advancing the clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Utilities.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiFactory.h"

namespace kp {
namespace {

// Has both described and undescribed fields, so a test can tell a copy made through the field list
// from a plain member copy. The awake counter shows how often the component was started.
struct Tunable : Component {
  float speed = 1;
  std::string label = "a";
  int hits = 0;  // run-time state, not described
  int awakes = 0;
  void Awake() override { ++awakes; }
  static void Describe(FieldList<Tunable>& f) { f.Field("speed", &Tunable::speed).Field("label", &Tunable::label); }
};
// Adds nothing of its own: it differs from Tunable only by type, which is the one thing the copy
// has to reject.
struct OtherTunable : Tunable {};

TEST(UtilitiesScene, CenterPointIsTheMeanOfWorldPositions) {
  Harness h;
  SceneObject* parent = h.Create("p");
  parent->transform()->SetPosition({10, 0, 0});
  SceneObject* a = h.Create("a", parent->transform());
  a->transform()->SetLocalPosition({0, 3, 0});
  SceneObject* b = h.Create("b");
  b->transform()->SetPosition({-4, 0, 6});
  // The child's world position is (10, 3, 0), its parent's offset included. With (-4, 0, 6) the
  // sum is (6, 3, 6), and half of that is (3, 1.5, 3).
  Vec3 c = Utilities::CalculateCenterPoint({a, b});
  EXPECT_FLOAT_EQ(c.x, 3);
  EXPECT_FLOAT_EQ(c.y, 1.5f);
  EXPECT_FLOAT_EQ(c.z, 3);
  // An empty list has no mean and yields NaN in all three components, so a caller has to rule out
  // the empty case before using the result.
  Vec3 none = Utilities::CalculateCenterPoint({});
  EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));
}

TEST(UtilitiesScene, CopyOfTakesDescribedFieldsOnlyAndOnlyBetweenTheSameType) {
  Harness h;
  auto* from = h.Create("from")->AddComponent<Tunable>();
  from->speed = 7;
  from->label = "fast";
  from->hits = 3;
  auto* to = h.Create("to")->AddComponent<Tunable>();
  EXPECT_EQ(Utilities::GetCopyOf(to, from), to);
  EXPECT_EQ(to->speed, 7);
  EXPECT_EQ(to->label, "fast");
  EXPECT_EQ(to->hits, 0);
  auto* derived = h.Create("derived")->AddComponent<OtherTunable>();
  // The explicit template argument lets a derived object through the compiler, so the refusal
  // happens at run time: the result is null and the target keeps its speed of 1.
  EXPECT_EQ(Utilities::GetCopyOf<Tunable>(derived, from), nullptr);
  EXPECT_EQ(derived->speed, 1);
}

TEST(UtilitiesScene, AddComponentAddsAwakenedCopy) {
  Harness h;
  auto* from = h.Create("from")->AddComponent<Tunable>();
  from->speed = 4;
  SceneObject* target = h.Create("target");
  Tunable* added = Utilities::AddComponent(target, from);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(target->GetComponent<Tunable>(), added);
  EXPECT_EQ(added->speed, 4);
  // The copied fields must not come at the price of a second Awake, nor may the source's counter
  // be carried over.
  EXPECT_EQ(added->awakes, 1);
}

TEST(UtilitiesScene, InsideColliderMeansTheClosestPointIsThePointItself) {
  Harness h;
  SceneObject* box = h.Create("box");
  box->transform()->SetPosition({10, 0, 0});
  auto* collider = box->AddComponent<BoxCollider>();  // unit cube around its object
  // The cube reaches 0.5 from its centre, so along x it covers 9.5 to 10.5. Points on the boundary
  // count as inside, and a null collider contains nothing.
  EXPECT_TRUE(Utilities::IsInsideCollider(collider, {10.2f, 0.1f, -0.3f}));
  EXPECT_TRUE(Utilities::IsInsideCollider(collider, {10.5f, 0, 0}));  // on the surface
  EXPECT_FALSE(Utilities::IsInsideCollider(collider, {11, 0, 0}));
  EXPECT_FALSE(Utilities::IsInsideCollider(nullptr, {10, 0, 0}));
}

TEST(UtilitiesScene, FadeTakesTheColourOverLifetimeToTransparentOverScaledTime) {
  Harness h;
  auto* ps = h.Create("fx")->AddComponent<ParticleSystem>();
  // The alpha keys start unequal, 1 and 0.5, so the fade has to bring each of them to zero rather
  // than set one shared value.
  ps->colorOverLifetime.color = Gradient({{Color::red, 0}, {Color::blue, 1}}, {{1, 0}, {0.5f, 1}});
  Utilities::Fade(ps, 1.0f);
  h.RunSeconds(0.5);
  const float halfway = ps->colorOverLifetime.color.Evaluate(0).a;
  EXPECT_GT(halfway, 0.0f);
  EXPECT_LT(halfway, 1.0f);
  // 1.1 s in total, a little past the one-second fade, so the last step of the tween has been
  // applied.
  h.RunSeconds(0.6);
  const Gradient& faded = ps->colorOverLifetime.color;
  for (float t : {0.0f, 0.5f, 1.0f}) EXPECT_NEAR(faded.Evaluate(t).a, 0.0f, 1e-6f) << t;
  EXPECT_NEAR(faded.Evaluate(0).r, 1.0f, 1e-6f);  // colours stay
  EXPECT_NEAR(faded.Evaluate(1).b, 1.0f, 1e-6f);
}

TEST(UtilitiesScene, RectsFollowWorldPointsThroughTheCameras) {
  Harness h;
  Camera* main = h.Create("Main Camera")->AddComponent<Camera>();  // at the origin, looking along +z
  Canvas* canvas = UiFactory::CreateCanvas(h.scene(), "Canvas");
  canvas->UpdateCanvas();
  RectTransform* popup = UiFactory::CreateRect(h.scene(), "Popup", canvas->transform(), {300, 300}, {50, 50});

  Utilities::AllignRectToWorldPoint(popup, {0, 0, 10}, main);  // straight ahead: the screen's centre
  EXPECT_NEAR(popup->transform()->localPosition().x, 0, 1e-3f);
  EXPECT_NEAR(popup->transform()->localPosition().y, 0, 1e-3f);
  // Right of and below the view axis: x must come out positive and y negative, since UI
  // coordinates grow upwards. Only the direction is checked, as the exact pixels depend on the
  // screen and the camera.
  Utilities::AllignRectToWorldPoint(popup, {1, -1, 10}, main);
  const Vec3 rightDown = popup->transform()->localPosition();
  EXPECT_GT(rightDown.x, 1);
  EXPECT_LT(rightDown.y, -1);
  EXPECT_EQ(rightDown.z, 0);
  // Back again: the popup's world point (pixels on an overlay) reads as its own local position.
  const Vec2 anchored = Utilities::GetAnchoredPositionFromWorldPoint(canvas->GetComponent<RectTransform>(),
                                                                     popup->transform()->position(), nullptr);
  EXPECT_NEAR(anchored.x, rightDown.x, 1e-2f);
  EXPECT_NEAR(anchored.y, rightDown.y, 1e-2f);
}

}  // namespace
}  // namespace kp
