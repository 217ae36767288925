#include <memory>

#include "PhysicsFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsDebugDraw.h"

namespace kp::testing {
namespace {

struct ClosestCase {
  const char* name;
  Vec3 query;
  Vec3 expected;
};

// Each collider sits at (10, 0, 0) turned 90 degrees about y, scale 2 on x.
class ClosestPointTest : public PhysicsTest {
 protected:
  SceneObject* Placed(const std::string& name) {
    SceneObject* o = Object(name, {10, 0, 0});
    o->transform()->SetRotation(Quat::AngleAxis(90, Vec3::up));
    o->transform()->SetLocalScale({2, 1, 1});
    return o;
  }
};

TEST_F(ClosestPointTest, BoxSphereAndCapsuleAnswerExactly) {
  // Box 1x1x1 scaled to 2 along local x, which the turn points along world -z.
  Collider* box = Placed("Box")->AddComponent<BoxCollider>();
  auto* sphere = Placed("Sphere")->AddComponent<SphereCollider>();
  sphere->radius = 0.5f;  // scaled by the largest axis: radius 1
  auto* capsule = Placed("Capsule")->AddComponent<CapsuleCollider>();
  capsule->direction = 0;  // along local x: world -z, length 2 * 2, radius 0.5
  capsule->height = 2;
  const ClosestCase boxCases[] = {
      {"inside", {10.1f, 0.1f, 0.5f}, {10.1f, 0.1f, 0.5f}},
      {"beside", {12, 0, 0}, {10.5f, 0, 0}},
      {"along the long side", {10, 0, -3}, {10, 0, -1}},
      {"corner", {12, 2, 3}, {10.5f, 0.5f, 1}},
  };
  for (const ClosestCase& c : boxCases) {
    SCOPED_TRACE(std::string("box ") + c.name);
    ExpectNear(box->ClosestPoint(c.query), c.expected, 1e-4f);
  }
  ExpectNear(sphere->ClosestPoint({13, 0, 0}), {11, 0, 0}, 1e-4f);
  ExpectNear(sphere->ClosestPoint({10.2f, 0.3f, 0}), {10.2f, 0.3f, 0}, 0);
  // The capsule's caps are centred 1.5 from its middle (4 long, radius 0.5).
  ExpectNear(capsule->ClosestPoint({10, 0, -5}), {10, 0, -2}, 1e-4f);
  ExpectNear(capsule->ClosestPoint({12, 0, 1}), {10.5f, 0, 1}, 1e-4f);
  ExpectNear(capsule->ClosestPoint({10, 0.2f, 1.4f}), {10, 0.2f, 1.4f}, 0);
}

std::shared_ptr<CollisionMesh> Tetrahedron() {
  auto mesh = std::make_shared<CollisionMesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  mesh->triangles = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  return mesh;
}

TEST_F(PhysicsTest, MeshClosestPointsUseTheHullOrTheSurface) {
  auto* hull = Object("Hull", {0, 0, 0})->AddComponent<MeshCollider>();
  hull->sharedMesh = Tetrahedron();
  hull->convex = true;
  ExpectNear(hull->ClosestPoint({-1, 0.2f, 0.2f}), {0, 0.2f, 0.2f}, 1e-3f);
  ExpectNear(hull->ClosestPoint({0.1f, 0.1f, 0.1f}), {0.1f, 0.1f, 0.1f}, 0);
  auto* surface = Object("Surface", {5, 0, 0})->AddComponent<MeshCollider>();
  surface->sharedMesh = Tetrahedron();
  // A triangle mesh has no inside: the nearest point of its surface.
  ExpectNear(surface->ClosestPoint({5.1f, 0.1f, -1}), {5.1f, 0.1f, 0}, 1e-4f);
  ExpectNear(surface->ClosestPoint({5.05f, 0.1f, 0.1f}), {5.0f, 0.1f, 0.1f}, 1e-4f);
}

TEST_F(PhysicsTest, BoundsFollowPoseAndScale) {
  SceneObject* o = Object("Box", {1, 2, 3});
  o->transform()->SetLocalScale({2, 1, 1});
  o->transform()->SetRotation(Quat::AngleAxis(90, Vec3::up));
  auto* box = o->AddComponent<BoxCollider>();
  box->size = {1, 1, 3};
  Bounds b = box->bounds();
  ExpectNear(b.center, {1, 2, 3}, 1e-5f);
  ExpectNear(b.size(), {3, 1, 2}, 1e-4f);
}

TEST_F(PhysicsTest, MeshCollidersStandStaticAndFallAsHulls) {
  // A static triangle-mesh floor (two triangles) holds a box.
  auto floorMesh = std::make_shared<CollisionMesh>();
  floorMesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  floorMesh->triangles = {0, 2, 1, 0, 3, 2};
  Object("MeshFloor", {0, 0, 0})->AddComponent<MeshCollider>()->sharedMesh = floorMesh;
  Rigidbody* box = DynamicBox("Box", {0, 1, 0});
  // A convex tetrahedron falls and rests on it too.
  SceneObject* rock = Object("Rock", {2, 1, 0});
  auto* hull = rock->AddComponent<MeshCollider>();
  hull->sharedMesh = Tetrahedron();
  hull->convex = true;
  rock->AddComponent<Rigidbody>();
  h.RunSeconds(2);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
  EXPECT_GT(rock->GetComponent<Collider>()->bounds().min().y, -0.03f);
  EXPECT_LT(rock->transform()->position().y, 0.5f);

  // A non-convex mesh on a dynamic body falls as its hull, with a warning.
  LogCapture log(LogCapture::Console::Silence);
  SceneObject* odd = Object("Odd", {-2, 1, 0});
  odd->AddComponent<MeshCollider>()->sharedMesh = Tetrahedron();
  odd->AddComponent<Rigidbody>();
  h.RunSeconds(2);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Odd", "convex hull"}), 1u);
  EXPECT_GT(odd->GetComponent<Collider>()->bounds().min().y, -0.03f);
}

TEST_F(ZeroGravityTest, CollidersUnderOneBodyMakeOneCompoundWithItsMassCentred) {
  SceneObject* body = Object("Dumbbell", {0, 0, 0});
  auto* rb = body->AddComponent<Rigidbody>();
  rb->mass = 2;
  // A big ball on the right and a small one on the left: the centre of mass
  // lies nearer the big one.
  Object("Big", {1, 0, 0}, body->transform())->AddComponent<SphereCollider>()->radius = 0.5f;
  Object("Small", {-1, 0, 0}, body->transform())->AddComponent<SphereCollider>()->radius = 0.25f;
  EXPECT_GT(rb->worldCenterOfMass().x, 0.7f);
  EXPECT_EQ(h.scene().Find("Small")->GetComponent<Collider>()->attachedRigidbody(), rb);
  // Pushing through the centre of mass does not turn it.
  rb->AddForceAtPosition({0, 1, 0}, rb->worldCenterOfMass(), ForceMode::Impulse);
  Steps(5);
  ExpectNear(rb->angularVelocity(), Vec3::zero, 1e-4f);
  ExpectNear(rb->velocity(), {0, 0.5f, 0}, 1e-4f);
  // The children move with it.
  ExpectNear(h.scene().Find("Small")->transform()->position(), {-1, 5 * 0.02f * 0.5f, 0}, 1e-4f);
}

TEST_F(PhysicsTest, ABodyRemovedAtRunTimeLeavesItsCollidersToTheBodyAbove) {
  // A knife stuck in a segment: its own body goes, its collider joins the segment's.
  Rigidbody* segment = DynamicBox("Segment", {0, 5, 0});
  segment->useGravity = false;
  SceneObject* knife = Object("Knife", {0.6f, 5, 0}, segment->transform());
  knife->AddComponent<BoxCollider>()->size = {0.4f, 0.05f, 0.05f};
  auto* knifeBody = knife->AddComponent<Rigidbody>();
  Steps(1);
  EXPECT_EQ(knife->GetComponent<Collider>()->attachedRigidbody(), knifeBody);
  h.scene().Destroy(knifeBody);
  Steps(1);
  EXPECT_EQ(knife->GetComponent<Collider>()->attachedRigidbody(), segment);
  EXPECT_EQ(world->bodyCount(), 1);
  segment->AddForce({0, 0, 3}, ForceMode::VelocityChange);
  Steps(5);
  EXPECT_NEAR(knife->transform()->position().z, 3 * 5 * 0.02f, 1e-3f);
  // Without any body above, a collider is static.
  h.scene().DestroyImmediate(segment);
  Steps(1);
  EXPECT_EQ(knife->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(world->colliderCount(), 2);
}

TEST_F(PhysicsTest, ABodyAddedAtRunTimeTakesTheStaticCollidersBelowIt) {
  Floor();
  SceneObject* weapon = StaticBox("Weapon", {0, 2, 0}, {0.2f, 0.2f, 1});
  Steps(5);
  EXPECT_NEAR(weapon->transform()->position().y, 2.0f, 1e-6f);
  weapon->AddComponent<Rigidbody>();  // dropped
  h.RunSeconds(1.5);
  EXPECT_NEAR(weapon->transform()->position().y, 0.1f, 0.03f);
}

TEST_F(PhysicsTest, ScaleTriggerAndSizeChangesAtRunTimeReshapeTheCollider) {
  Floor();
  Rigidbody* box = DynamicBox("Box", {0, 0.5f, 0});
  h.RunSeconds(0.5);
  box->transform()->SetLocalScale({1, 3, 1});
  box->WakeUp();
  h.RunSeconds(1);
  EXPECT_NEAR(box->transform()->position().y, 1.5f, 0.03f);
  box->GetComponent<BoxCollider>()->size = {1, 1.0f / 3, 1};
  box->WakeUp();
  h.RunSeconds(1);
  EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.03f);
  // As a trigger it no longer rests on the floor.
  box->GetComponent<BoxCollider>()->isTrigger = true;
  box->WakeUp();
  h.RunSeconds(0.5);
  EXPECT_LT(box->transform()->position().y, -0.5f);
}

TEST_F(PhysicsTest, BadShapesWarnOnceAndFallBack) {
  LogCapture log(LogCapture::Console::Silence);
  Floor();
  Rigidbody* ball = DynamicSphere("Ball", {0, 2, 0}, -0.5f);
  h.RunSeconds(1.5);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.03f);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Ball", "radius"}), 1u);
}

class LineCounter : public PhysicsDebugDraw {
 public:
  int lines = 0;
  void DrawLine(Vec3, Vec3, Color) override { ++lines; }
};

TEST_F(PhysicsTest, DebugDrawOutlinesColliders) {
  LineCounter draw;
  world->DebugDraw(draw);
  EXPECT_EQ(draw.lines, 0);
  StaticBox("Box", {0, 0, 0}, Vec3::one);
  world->DebugDraw(draw);
  EXPECT_GE(draw.lines, 12);  // a box's edges at least
}

}  // namespace
}  // namespace kp::testing
