#include "PhysicsFixture.h"

namespace kp::testing {
namespace {

TEST_F(PhysicsTest, ATransformWrittenByCodeTeleportsTheBodyAndKeepsItsVelocity) {
  Rigidbody* rb = DynamicSphere("Ball", {0, 10, 0});
  rb->drag = 0;
  Steps(10);
  const Vec3 v = rb->velocity();
  rb->transform()->SetPosition({3, 20, 0});
  Steps(1);
  EXPECT_NEAR(rb->transform()->position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(rb->transform()->position().y, 20 + (v.y - 9.81f * 0.02f) * 0.02f, 1e-4f);
  EXPECT_NEAR(rb->velocity().y, v.y - 9.81f * 0.02f, 1e-4f);
}

TEST_F(ZeroGravityTest, MovingAParentObjectCarriesTheBodies) {
  SceneObject* carrier = Object("Carrier", {0, 0, 0});
  Rigidbody* rb = DynamicSphere("Passenger", {1, 0, 0});
  rb->transform()->SetParent(carrier->transform());
  Steps(1);
  carrier->transform()->SetPosition({0, 0, 5});
  carrier->transform()->SetRotation(Quat::AngleAxis(90, Vec3::up));
  Steps(1);
  ExpectNear(rb->position(), {0, 0, 4}, 1e-4f);
  ExpectNear(rb->transform()->position(), {0, 0, 4}, 1e-4f);
}

TEST_F(PhysicsTest, BodiesUnderAMovingBodyKeepTheirOwnPlaces) {
  // The parent falls; its kinematic and its sleeping children stay where they are.
  Rigidbody* parent = DynamicSphere("Parent", {0, 10, 0});
  parent->useGravity = false;
  Rigidbody* held = DynamicSphere("Held", {2, 10, 0});
  held->isKinematic = true;
  held->transform()->SetParent(parent->transform());
  Floor();
  Rigidbody* resting = DynamicBox("Resting", {4, 0.5f, 0});
  ASSERT_TRUE(h.RunUntil([&] { return resting->IsSleeping(); }, 5));
  resting->transform()->SetParent(parent->transform());
  parent->WakeUp();
  parent->SetVelocity({0, 5, 0});
  Steps(25);
  EXPECT_NEAR(parent->transform()->position().y, 12.5f, 0.05f);
  ExpectNear(held->transform()->position(), {2, 10, 0}, 1e-4f);
  ExpectNear(resting->transform()->position(), {4, 0.5f, 0}, 0.01f);
}

// Bodies are written parents first; the order must follow the hierarchy as it
// is now, also when bodies are re-parented after it was worked out.
TEST_F(ZeroGravityTest, BodiesRearrangedAfterStepsAreStillWrittenParentsFirst) {
  Rigidbody* a = DynamicSphere("A", {0, 0, 0});
  Rigidbody* b = DynamicSphere("B", {3, 0, 0});
  Rigidbody* c = DynamicSphere("C", {6, 0, 0});
  b->transform()->SetParent(a->transform());
  c->transform()->SetParent(b->transform());
  for (Rigidbody* rb : {a, b, c}) rb->drag = 0;
  Steps(2);
  // Turned upside down: C on top, then B, then A; each moving its own way.
  b->transform()->SetParent(nullptr);
  c->transform()->SetParent(nullptr);
  b->transform()->SetParent(c->transform());
  a->transform()->SetParent(b->transform());
  a->SetVelocity({0, 1, 0});
  b->SetVelocity({0, 0, 2});
  c->SetVelocity({0, -3, 0});
  Steps(10);
  for (Rigidbody* rb : {a, b, c}) ExpectNear(rb->transform()->position(), rb->position(), 1e-4f);
  ExpectNear(a->position(), {0, 0.2f, 0}, 1e-3f);
  ExpectNear(b->position(), {3, 0, 0.4f}, 1e-3f);
  ExpectNear(c->position(), {6, -0.6f, 0}, 1e-3f);
}

// Writes a local turn into its body's transform every step, as the
// procedural ragdoll animation does.
class Animator : public Component {
 public:
  float degrees = 0;
  void FixedUpdate() override {
    degrees += 3;
    transform()->SetLocalEulerAngles({0, degrees, 0});
  }
};

TEST_F(ZeroGravityTest, AnimatedTransformsDriveTheirBodiesEveryStep) {
  Rigidbody* rb = DynamicBox("Arm", {0, 0, 0}, {2, 0.2f, 0.2f});
  auto* animator = rb->gameObject()->AddComponent<Animator>();
  Steps(10);
  EXPECT_NEAR(Quat::Angle(rb->rotation(), Quat::Euler(0, animator->degrees, 0)), 0.0f, 0.05f);
  EXPECT_NEAR(Quat::Angle(rb->transform()->rotation(), Quat::Euler(0, 30, 0)), 0.0f, 0.05f);
}

TEST_F(ZeroGravityTest, InterpolationAdvancesTheDrawnPoseEveryFrame) {
  Rigidbody* smooth = DynamicSphere("Smooth", {0, 0, 0});
  Rigidbody* plain = DynamicSphere("Plain", {0, 0, 5});
  smooth->interpolation = RigidbodyInterpolation::Interpolate;
  smooth->drag = plain->drag = 0;
  smooth->SetVelocity({3, 0, 0});
  plain->SetVelocity({3, 0, 0});
  h.frameTime = 1.0f / 60;
  int smoothStalls = 0, plainStalls = 0;
  float smoothX = 0, plainX = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    if (i >= 2) {  // once the first step is behind
      smoothStalls += smooth->transform()->position().x == smoothX;
      plainStalls += plain->transform()->position().x == plainX;
    }
    // Drawn a step behind at most, never ahead of the body.
    EXPECT_LE(smooth->transform()->position().x, smooth->position().x + 1e-5f);
    EXPECT_GE(smooth->transform()->position().x, smooth->position().x - 3 * 0.02f - 1e-5f);
    smoothX = smooth->transform()->position().x;
    plainX = plain->transform()->position().x;
  }
  EXPECT_EQ(smoothStalls, 0);
  EXPECT_GE(plainStalls, 9);  // one frame in six has no step
  // Drawing between poses does not disturb the simulation.
  EXPECT_FLOAT_EQ(smooth->position().x, plain->position().x);
}

}  // namespace
}  // namespace kp::testing
