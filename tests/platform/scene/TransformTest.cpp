/*
 * Checks how a transform hierarchy turns local poses into world poses, and what reparenting,
 * sibling order, activity and change marks do to it. The tests share a fixture that builds a
 * harness scene with a parent and its child, and some add objects of their own. World results are
 * compared with a tolerance, except in the one-walk test, which demands equal components.
 */
#include <gtest/gtest.h>

#include "platform/testing/Harness.h"

namespace kp {
namespace {

// Compares with an absolute tolerance, because rotations and scales leave rounding errors in the
// last digits.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
 protected:
  Harness h;
  // Members initialise in declaration order: h must come first, and parent before child, whose
  // initialiser calls parent->transform().
  SceneObject* parent = h.Create("parent");
  SceneObject* child = h.Create("child", parent->transform());
};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
  Transform* p = parent->transform();
  p->SetPosition({1, 2, 3});
  p->SetRotation(Quat::Euler(0, 90, 0));
  p->SetLocalScale({2, 2, 2});
  Transform* c = child->transform();
  c->SetLocalPosition({0, 0, 1});
  // Yaw 90 turns forward into right; scale 2 doubles the offset.
  ExpectNear(c->position(), {3, 2, 3});
  ExpectNear(c->forward(), {1, 0, 0});
  ExpectNear(c->lossyScale(), {2, 2, 2});
  ExpectNear(p->InverseTransformPoint(c->position()), {0, 0, 1});
  // Setting a world position solves for the local one. The offset from the parent is (0, 0, 2),
  // undoing the yaw gives (-2, 0, 0), and dividing by scale 2 gives (-1, 0, 0).
  c->SetPosition({1, 2, 5});
  ExpectNear(c->localPosition(), {-1, 0, 0});
}

// The one-walk answer must match the two separate ones exactly (physics
// compares poses bit for bit), on a short chain and past the walk's depth limit.
TEST_F(TransformTest, PointAndRotationInOneWalkMatchTheSeparateAnswers) {
  for (int depth : {1, 3, 40}) {
    Transform* at = h.Create("root")->transform();
    Transform* root = at;
    for (int i = 0; i < depth; ++i) {
      at->SetLocalPosition({0.3f * i, -1.7f, 2.1f});
      at->SetLocalRotation(Quat::Euler(11.0f * i, 37, -23));
      at->SetLocalScale({1.1f, 0.9f, 1.3f});
      // The last pass adds no object, so depth counts the posed transforms with the root included,
      // and at ends on the deepest one.
      if (i + 1 < depth) at = h.Create("link", at)->transform();
    }
    const Vec3 local{0.25f, -0.5f, 1.75f};
    Vec3 point;
    Quat rotation;
    at->TransformPointAndRotation(local, point, rotation);
    const Vec3 p = at->TransformPoint(local);
    const Quat q = at->rotation();
    EXPECT_TRUE(point.x == p.x && point.y == p.y && point.z == p.z) << "depth " << depth;
    EXPECT_TRUE(rotation.x == q.x && rotation.y == q.y && rotation.z == q.z && rotation.w == q.w) << "depth " << depth;
    h.scene().DestroyImmediate(root->gameObject());
  }
}

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalPose) {
  parent->transform()->SetPosition({10, 0, 0});
  SceneObject* other = h.Create("other");
  other->transform()->SetPosition({0, 5, 0});
  child->transform()->SetLocalPosition({1, 0, 0});
  // With true the world pose is kept: (11, 0, 0) minus the new parent's (0, 5, 0) gives local (11,
  // -5, 0).
  child->transform()->SetParent(other->transform(), true);
  ExpectNear(child->transform()->position(), {11, 0, 0});
  ExpectNear(child->transform()->localPosition(), {11, -5, 0});
  // With false the local pose is kept, so the child jumps to (10, 0, 0) + (11, -5, 0) = (21, -5,
  // 0).
  child->transform()->SetParent(parent->transform(), false);
  ExpectNear(child->transform()->localPosition(), {11, -5, 0});
  ExpectNear(child->transform()->position(), {21, -5, 0});
  // No cycles.
  parent->transform()->SetParent(child->transform());
  EXPECT_EQ(parent->transform()->parent(), nullptr);
}

TEST_F(TransformTest, ChildrenKeepOrderAndCanBeFoundByName) {
  SceneObject* second = h.Create("second", parent->transform());
  SceneObject* grand = h.Create("grand", child->transform());
  Transform* p = parent->transform();
  ASSERT_EQ(p->childCount(), 2);
  EXPECT_EQ(p->GetChild(0), child->transform());
  EXPECT_EQ(p->Find("second"), second->transform());
  // Find looks at direct children only, while FindDescendant goes deeper and also matches the
  // transform it starts from.
  EXPECT_EQ(p->Find("grand"), nullptr);
  EXPECT_EQ(p->FindDescendant("grand"), grand->transform());
  EXPECT_EQ(p->FindDescendant("parent"), p);
  second->transform()->SetAsFirstSibling();
  EXPECT_EQ(p->GetChild(0), second->transform());
  std::vector<std::string> names;
  for (Transform* t : p->GetDescendants()) names.push_back(t->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"parent", "second", "child", "grand"}));
}

TEST_F(TransformTest, ReparentUnderInactiveParentDeactivatesInHierarchy) {
  SceneObject* off = h.Create("off");
  off->SetActive(false);
  child->transform()->SetParent(off->transform());
  // The object's own flag survives the move; only the hierarchy state follows the ancestors, so it
  // recovers once the child is a root again.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  child->transform()->SetParent(nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(TransformTest, WritesMarkTheSubtreeChanged) {
  // Cleared first, so that a mark left from setup cannot make the check below pass.
  parent->transform()->hasChanged = false;
  child->transform()->hasChanged = false;
  parent->transform()->SetLocalPosition({1, 0, 0});
  EXPECT_TRUE(child->transform()->hasChanged);
}

}  // namespace
}  // namespace kp
