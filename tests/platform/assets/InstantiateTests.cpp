/*
 * Checks what instantiating a template, or cloning a live object, leaves in the scene: the order
 * of creation calls, the wiring of references, and poses. The tests on InstantiateTest write their
 * JSON first, build through Make or Assets::Instantiate, and then compare the objects or the lines
 * taken from j. Take() also empties what it returns, so a later Take() is expected to show just
 * the calls made since the one before. StageFixtureTest reads checked-in data files instead, and
 * for that it swaps the Assets system the engine runs.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetTestSupport.h"
#include "platform/log/LogCapture.h"

namespace kp::test {
namespace {

using Lines = std::vector<std::string>;

// A component type the registry does not know. The clone test adds one to see that copying skips
// it with a warning and still finishes.
class Unregistered : public Component {};

class InstantiateTest : public AssetsTest {};

TEST_F(InstantiateTest, CreationCallsRunInHierarchyOrderAfterEveryFieldIsSet) {
  // The tree mixes the states that change which calls run: two loggers on one object, a disabled
  // logger on an active object (b), and an inactive object (c).
  Write("tree.json", R"({"objects": [{"name": "root", "components": [{"type": "Logger"}, {"type": "Logger"}],
    "children": [
      {"name": "a", "components": [{"type": "Logger"}], "children": [{"name": "a1", "components": [{"type": "Logger"}]}]},
      {"name": "b", "components": [{"type": "Logger", "enabled": false}],
       "children": [{"name": "c", "active": false, "components": [{"type": "Logger"}]}]}]}]})");
  SceneObject* root = Make("tree");
  ASSERT_NE(root, nullptr);
  // Awake and OnEnable come as a pair for one component before the next is touched, and an
  // object's components come before its children, depth first. The logger on b is disabled, so it
  // gives Awake alone; c is inactive and gives nothing yet.
  EXPECT_EQ(j.Take(), (Lines{"root.Awake", "root.OnEnable", "root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable",
                             "a1.Awake", "a1.OnEnable", "b.Awake"}));
  // The inactive child is woken when first activated, and only then.
  SceneObject* c = root->transform()->FindDescendant("c")->gameObject();
  // The lookup by name has to find c while it is still inactive.
  EXPECT_FALSE(c->activeSelf());
  c->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"c.Awake", "c.OnEnable"}));
}

TEST_F(InstantiateTest, TemplateInstantiatedInsideAwakeGetsItsCallsBeforeThatAwakeReturns) {
  Write("templates/kid.json", R"({"objects": [{"name": "kid", "components": [{"type": "Logger"}],
    "children": [{"name": "grandkid", "components": [{"type": "Logger"}]}]}]})");
  // The spawner also has an authored child, so the expected lines show where the outer pass picks
  // up again after the nested one.
  Write("spawner.json", R"({"objects": [{"name": "spawner",
    "components": [{"type": "Spawner", "fields": {"spawn": "templates/kid", "note": "inherited"}}],
    "children": [{"name": "after", "components": [{"type": "Logger"}]}]}]})");
  SceneObject* root = Make("spawner");
  ASSERT_NE(root, nullptr);
  // The nested instantiation runs to its end inside spawner.Awake: kid and grandkid get both of
  // their calls before AwakeReturns. The outer pass then goes on with the spawner's own OnEnable,
  // and only after that reaches the authored child.
  EXPECT_EQ(j.Take(), (Lines{"spawner.Awake", "kid.Awake", "kid.OnEnable", "grandkid.Awake", "grandkid.OnEnable",
                             "spawner.AwakeReturns", "spawner.OnEnable", "after.Awake", "after.OnEnable"}));
  auto* spawner = root->GetComponent<Spawner>();
  EXPECT_EQ(spawner->note, "inherited");
  ASSERT_NE(spawner->spawned, nullptr);
  EXPECT_EQ(spawner->spawned->transform()->parent(), root->transform());
}

class StageFixtureTest : public AssetsTest {
 protected:
  StageFixtureTest() {
    // The old Assets has to leave the engine before the assignment below destroys it. In the other
    // order assets.get() would already name the new object, and the engine would keep a pointer to
    // the destroyed one.
    h.engine().RemoveSystem(assets.get());
    assets = std::make_unique<Assets>(registry, h.engine().layers(),
                                      std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "tests/platform/assets/data");
    h.engine().AddSystem(assets.get());
  }
};

// Both children come from one enemy template but differ in name, mass, ragdoll state and head
// logger, so a change to one instance that leaked into the other would show.
TEST_F(StageFixtureTest, NestedInstancesResolveTheirOwnReferencesAndTakeOverrides) {
  SceneObject* stage = Make("stages/stage");
  ASSERT_NE(stage, nullptr);
  ASSERT_EQ(stage->transform()->childCount(), 2);
  SceneObject* left = stage->transform()->GetChild(0)->gameObject();
  SceneObject* right = stage->transform()->GetChild(1)->gameObject();
  EXPECT_EQ(left->name(), "LeftEnemy");
  EXPECT_EQ(right->name(), "Enemy");  // no name given: the template's
  EXPECT_EQ(left->layer(), h.engine().layers().NameToLayer("EnemyBody"));
  EXPECT_EQ(left->tag(), "Enemy");
  EXPECT_EQ(left->transform()->position(), Vec3(-2, 0, 5));
  // Compared by angle, since building a quaternion from Euler angles leaves rounding, and q and -q
  // are the same rotation with different components.
  EXPECT_LT(Quat::Angle(right->transform()->rotation(), Quat::Euler(0, 180, 0)), 1e-3f);

  auto* leftBody = left->GetComponent<Target>();
  auto* rightBody = right->GetComponent<Target>();
  EXPECT_EQ(leftBody->mass, 60.0f);
  EXPECT_EQ(rightBody->mass, 90.0f);
  // Each instance's reference to "head" names its own head.
  EXPECT_EQ(leftBody->head.get(), left->transform()->Find("Head"));
  EXPECT_EQ(rightBody->head.get(), right->transform()->Find("Head"));
  EXPECT_FALSE(left->transform()->Find("Ragdoll")->gameObject()->activeSelf());
  EXPECT_TRUE(right->transform()->Find("Ragdoll")->gameObject()->activeSelf());
  EXPECT_TRUE(left->transform()->Find("Head")->gameObject()->GetComponent<Logger>()->enabled());
  EXPECT_FALSE(right->transform()->Find("Head")->gameObject()->GetComponent<Logger>()->enabled());

  // References from the placing file into its instances.
  auto* e = stage->GetComponent<Everything>();
  // The size must hold before the two indexed reads below; EXPECT would carry on and read past the
  // end.
  ASSERT_EQ(e->anyComponents.size(), 2u);
  EXPECT_EQ(e->anyComponents[0].get(), leftBody);
  EXPECT_EQ(e->anyComponents[1].get(), rightBody);
  // This reference reaches past the instance's root to an object inside it, while the two above
  // name components on the roots themselves.
  EXPECT_EQ(e->other.get(), right->transform()->Find("Head")->gameObject());

  // The enemy template was parsed once for both instances.
  EXPECT_EQ(assets->cachedCount(), 2u);
}

TEST_F(InstantiateTest, PoseParentAndTheRootsAuthoredPose) {
  Write("p.json", R"({"objects": [{"name": "p", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]}]})");
  SceneObject* parent = h.Create("parent");
  // Moved off the origin, so that mixing up local and world values changes the numbers read below.
  parent->transform()->SetPosition({10, 0, 0});

  SceneObject* authored = Make("p", parent->transform());
  EXPECT_EQ(authored->transform()->parent(), parent->transform());
  EXPECT_EQ(authored->transform()->localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(authored->transform()->localScale(), Vec3(2, 2, 2));

  // A pose given in the call replaces the authored position and rotation, so neither (1, 2, 3) nor
  // the 90 degree turn may be left.
  auto placed = assets->Instantiate(h.scene(), "p", Vec3(0, 0, 7), Quat::identity, parent->transform());
  ASSERT_TRUE(placed.ok());
  EXPECT_EQ(placed.value()->transform()->position(), Vec3(0, 0, 7));  // a world position
  EXPECT_LT(Quat::Angle(placed.value()->transform()->rotation(), Quat::identity), 1e-3f);
}

TEST_F(InstantiateTest, CloneCopiesTheTreeAndPointsInnerReferencesAtTheCopies) {
  // The inner references cover an object, a transform, a component, and an entry in a list that
  // points back to the root.
  Write("t.json", R"({"objects": [{"name": "root", "id": "root", "layer": "Player", "tag": "Player",
    "components": [{"type": "Everything", "fields": {"count": 5, "other": {"ref": "kid"}, "pivot": {"ref": "kid"},
                                                     "target": {"ref": "kidTarget"}, "drops": [{"target": {"ref": "root"}}]}},
                   {"type": "Logger", "enabled": false}],
    "children": [{"name": "kid", "id": "kid", "active": false, "position": [0, 1, 0],
                  "components": [{"type": "Target", "id": "kidTarget", "fields": {"mass": 3}}]}]}]})");
  SceneObject* original = Make("t");
  SceneObject* outside = h.Create("outside");
  auto* source = original->GetComponent<Everything>();
  // This object is not part of the template, so no id in the JSON could name it and the reference
  // is set in code.
  source->main.target = outside;
  original->AddComponent<Unregistered>();  // not registered: left out of the copy
  // Moved after building, so the copy must take the live position and not the authored one.
  original->transform()->SetPosition({4, 0, 0});
  // Drops the original's own Awake line. It also reads root.Awake, so leaving it in would blur the
  // last check.
  j.Take();

  LogCapture log;
  SceneObject* copy = assets->Instantiate(h.scene(), *original);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"'root'", "not copied"}), 1u);
  // The two are Everything and Logger; the unregistered component is gone, and the transform is
  // not counted here.
  EXPECT_EQ(copy->GetComponents<Component>().size(), 2u);
  EXPECT_EQ(copy->name(), "root");
  EXPECT_EQ(copy->tag(), "Player");
  EXPECT_EQ(copy->layer(), original->layer());
  EXPECT_EQ(copy->transform()->position(), Vec3(4, 0, 0));
  SceneObject* kid = copy->transform()->Find("kid")->gameObject();
  EXPECT_FALSE(kid->activeSelf());
  EXPECT_EQ(kid->transform()->localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(kid->GetComponent<Target>()->mass, 3.0f);
  EXPECT_FALSE(copy->GetComponent<Logger>()->enabled());

  auto* e = copy->GetComponent<Everything>();
  EXPECT_EQ(e->count, 5);
  EXPECT_EQ(e->other.get(), kid);
  EXPECT_EQ(e->pivot.get(), kid->transform());
  EXPECT_EQ(e->target.get(), kid->GetComponent<Target>());
  ASSERT_EQ(e->drops.size(), 1u);
  // A reference held in a list entry is remapped as well, here to the copied root itself.
  EXPECT_EQ(e->drops[0].target.get(), copy);
  EXPECT_EQ(e->main.target.get(), outside);  // outside the copied tree: kept
  // The copy's disabled logger is awake but not enabled.
  EXPECT_EQ(j.Take(), (Lines{"root.Awake"}));
}

}  // namespace
}  // namespace kp::test
