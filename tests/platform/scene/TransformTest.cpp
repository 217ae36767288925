#include <gtest/gtest.h>

#include "platform/testing/Harness.h"

namespace kp {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
 protected:
  Harness h;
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
  c->SetPosition({1, 2, 5});
  ExpectNear(c->localPosition(), {-1, 0, 0});
}

TEST_F(TransformTest, ReparentKeepsWorldPoseOrLocalPose) {
  parent->transform()->SetPosition({10, 0, 0});
  SceneObject* other = h.Create("other");
  other->transform()->SetPosition({0, 5, 0});
  child->transform()->SetLocalPosition({1, 0, 0});
  child->transform()->SetParent(other->transform(), true);
  ExpectNear(child->transform()->position(), {11, 0, 0});
  ExpectNear(child->transform()->localPosition(), {11, -5, 0});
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
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  child->transform()->SetParent(nullptr);
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(TransformTest, WritesMarkTheSubtreeChanged) {
  parent->transform()->hasChanged = false;
  child->transform()->hasChanged = false;
  parent->transform()->SetLocalPosition({1, 0, 0});
  EXPECT_TRUE(child->transform()->hasChanged);
}

}  // namespace
}  // namespace kp
