/*
 * Follows ragdolls from the template to the simulated bodies: validation messages, building,
 * collapse on a floor and repeatability. A template is checked by ValidateRagdoll or turned into
 * nested scene objects by BuildRagdoll, after which the tests step the world and look at joints,
 * poses and sleep state. The last test runs built ragdolls beside a scene made directly on Bullet
 * and compares heights after each step. Comparisons between two runs need the same objects,
 * creation order and step size on both sides, because small differences grow from step to step.
 */
#include <functional>
#include <limits>

#include "PhysicsFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/Joint.h"
#include "platform/physics/BareRagdollScene.h"
#include "platform/physics/RagdollTemplate.h"

namespace kp::testing {
namespace {

TEST(RagdollTemplate, HumanoidHasElevenValidSegments) {
  RagdollTemplate humanoid = RagdollTemplate::Humanoid();
  EXPECT_EQ(humanoid.segments.size(), 11u);
  // An empty list of messages means that the template is valid.
  EXPECT_TRUE(ValidateRagdoll(humanoid, LayerTable()).empty());
  float mass = 0;
  for (auto& s : humanoid.segments) mass += s.mass;
  EXPECT_NEAR(mass, 20.0f, 1e-3f);
}

// One way to break a valid template, paired with text that at least one validation message must
// contain.
struct BadCase {
  const char* field;  // the message must name it
  std::function<void(RagdollTemplate&)> spoil;
};

TEST(RagdollTemplate, ProblemsNameTheirField) {
  // The loop case hangs the first segment below Head, which closes a ring of parents. It then
  // appends a copy named Extra without a parent, so that there is still exactly one root and the
  // ring is what remains to be reported.
  const BadCase cases[] = {
      {"segments[2].radius", [](RagdollTemplate& r) { r.segments[2].radius = -0.1f; }},
      {"segments[1].mass", [](RagdollTemplate& r) { r.segments[1].mass = 0; }},
      {"segments[4].parent", [](RagdollTemplate& r) { r.segments[4].parent = "Elbow"; }},
      {"segments[0].size", [](RagdollTemplate& r) { r.segments[0].size.y = 0; }},
      {"segments[5].name", [](RagdollTemplate& r) { r.segments[5].name = r.segments[3].name; }},
      {"segments[6].layer", [](RagdollTemplate& r) { r.segments[6].layer = "NoSuchLayer"; }},
      {"segments[7].lowTwistLimit", [](RagdollTemplate& r) { std::swap(r.segments[7].lowTwistLimit, r.segments[7].highTwistLimit); }},
      {"segments[3].swing1Limit", [](RagdollTemplate& r) { r.segments[3].swing1Limit = 200; }},
      {"segments[1].direction", [](RagdollTemplate& r) { r.segments[1].direction = 3; }},
      {"exactly one must be the root", [](RagdollTemplate& r) { r.segments[8].parent.clear(); }},
      {"loop", [](RagdollTemplate& r) { r.segments[0].parent = "Head"; r.segments.push_back(r.segments[1]); r.segments.back().name = "Extra"; r.segments.back().parent.clear(); }},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.field);
    // A fresh template for each case keeps the faults from adding up.
    RagdollTemplate r = RagdollTemplate::Humanoid();
    c.spoil(r);
    auto errors = ValidateRagdoll(r, LayerTable());
    ASSERT_FALSE(errors.empty());
    bool named = false;
    // One spoiled field may lead to several messages; it is enough that one of them names the
    // field, wherever it stands in the list.
    for (auto& e : errors) named = named || e.find(c.field) != std::string::npos;
    EXPECT_TRUE(named) << errors.front();
  }
}

TEST_F(PhysicsTest, ABadTemplateBuildsNothingAndNamesFileAndField) {
  RagdollTemplate r = RagdollTemplate::Humanoid();
  r.segments[2].radius = -1;
  LogCapture log(LogCapture::Console::Silence);
  auto built = BuildRagdoll(h.scene(), nullptr, r, "templates/enemy.json");
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(log.Count(LogLevel::Error, {"templates/enemy.json", "segments[2].radius"}), 1u);
  // The scene starts out empty, so any object found here would be left over from the failed build.
  EXPECT_EQ(h.scene().objects().size(), 0u);
}

TEST_F(PhysicsTest, HumanoidIsBuiltAsNestedBodiesHeldByJoints) {
  SceneObject* root = Object("Enemy", {0, 0, 0});
  // Set before the build, because the segments are expected to carry this layer afterwards.
  root->SetLayer(20);
  auto segments = BuildRagdoll(h.scene(), root->transform(), RagdollTemplate::Humanoid(), "test");
  ASSERT_EQ(segments.size(), 11u);
  Steps(1);
  EXPECT_EQ(world->bodyCount(), 11);
  // Eleven segments with a single root have ten links from child to parent, each held by one
  // joint.
  EXPECT_EQ(world->jointCount(), 10);
  EXPECT_EQ(segments[0]->transform()->parent(), root->transform());
  EXPECT_EQ(h.scene().Find("Head")->transform()->parent()->gameObject()->name(), "Spine");
  EXPECT_EQ(h.scene().Find("LeftLowerLeg")->transform()->parent()->gameObject()->name(), "LeftUpperLeg");
  for (SceneObject* s : segments) {
    EXPECT_NE(s->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(s->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(s->layer(), 20);
  }
}

TEST_F(PhysicsTest, HumanoidCollapsesOnAFloorAndComesToRest) {
  Floor();
  SceneObject* root = Object("Enemy", {0, 0, 0});
  auto segments = BuildRagdoll(h.scene(), root->transform(), RagdollTemplate::Humanoid(), "test");
  ASSERT_EQ(segments.size(), 11u);
  // True only once every segment's body sleeps, so one limb that still twitches keeps the run
  // going until the limit given to RunUntil.
  auto resting = [&] {
    for (SceneObject* s : segments)
      if (!s->GetComponent<Rigidbody>()->IsSleeping()) return false;
    return true;
  };
  ASSERT_TRUE(h.RunUntil(resting, 15));
  // Fallen over (the hips no longer stand at 1) and on the floor, not through it.
  EXPECT_LT(h.scene().Find("Hips")->transform()->position().y, 0.4f);
  for (SceneObject* s : segments) {
    SCOPED_TRACE(s->name());
    // The floor's top is at y = 0, so a collider may sink in by no more than 0.05.
    EXPECT_GT(s->GetComponent<Collider>()->bounds().min().y, -0.05f);
    // The ragdoll started around the origin; a segment flung farther than 3 units would mean that
    // the simulation blew up.
    EXPECT_LT(s->transform()->position().magnitude(), 3.0f);
  }
  // Still jointed: each child stays near its parent.
  for (const char* name : {"Head", "LeftLowerArm", "RightLowerLeg"}) {
    Transform* t = h.scene().Find(name)->transform();
    EXPECT_LT(Vec3::Distance(t->position(), t->parent()->position()), 0.6f) << name;
  }
}

// Builds a small scene, gives it a push and steps it: every pose, in order.
std::vector<float> RunScene(int steps) {
  // Engine and world are local to the call, so each run starts from nothing and no state passes
  // from one run to the next.
  Harness h(7);
  PhysicsWorld world(h.engine());
  h.frameTime = 0.02f;
  SceneObject* floor = h.Create("Floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
  // The first ragdoll stands unturned at the origin, the second at x = 1.5 and turned by 30
  // degrees.
  for (int i = 0; i < 2; ++i) {
    SceneObject* root = h.Create("Enemy");
    root->transform()->SetPosition({i * 1.5f, 0, 0});
    root->transform()->SetRotation(Quat::AngleAxis(30.0f * i, Vec3::up));
    BuildRagdoll(h.scene(), root->transform(), RagdollTemplate::Humanoid(), "test");
  }
  for (int i = 0; i < 4; ++i) {
    SceneObject* box = h.Create("Box");
    // The boxes start at x = -1.0, -0.3, 0.4 and 1.1 and at heights 2, 3, 4 and 5, so they come
    // down one after another.
    box->transform()->SetPosition({-1.0f + i * 0.7f, 2.0f + i, 0.5f});
    box->AddComponent<BoxCollider>()->size = {0.4f, 0.4f, 0.4f};
    box->AddComponent<Rigidbody>()->AddTorque({1, 2, 3}, ForceMode::Impulse);
  }
  h.Step(5);
  // Both ragdolls have an object of this name. The push goes to the one Find returns, which has to
  // be the same one in every run.
  h.scene().Find("Hips")->GetComponent<Rigidbody>()->AddExplosionForce(300, {0, 0.5f, -1}, 5, 0.5f, ForceMode::Impulse);
  h.Step(steps);
  std::vector<float> poses;
  // Seven floats per object in scene order, so two results can match only if the objects also come
  // in the same order.
  for (auto& o : h.scene().objects()) {
    Vec3 p = o->transform()->position();
    Quat q = o->transform()->rotation();
    poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return poses;
}

TEST(PhysicsDeterminism, TheSameSceneSteppedTwiceGivesIdenticalPoses) {
  const std::vector<float> first = RunScene(150);
  const std::vector<float> second = RunScene(150);
  ASSERT_EQ(first.size(), second.size());
  // Compared without a tolerance: a difference in the last bit would already mean that the two
  // runs took different paths.
  for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "value " << i;
  // And the scene did move.
  const std::vector<float> early = RunScene(10);
  EXPECT_NE(first, early);
}

}  // namespace
}  // namespace kp::testing

namespace kp::testing {
namespace {

// The benchmark compares our components with this scene built straight on
// Bullet: the comparison only holds if both move alike.
TEST(BareRagdollScene, MovesLikeTheSameRagdollsBuiltFromComponents) {
  const std::vector<Vec3> roots{{0, 0, 0}, {1.5f, 0, 0}};
  BareRagdollScene bare(RagdollTemplate::Humanoid(), roots, 0.02f);
  // Two ragdolls of eleven segments give 2 x 11 bodies and 2 x 10 constraints.
  EXPECT_EQ(bare.bodyCount(), 22);
  EXPECT_EQ(bare.constraintCount(), 20);

  Harness h;
  PhysicsWorld world(h.engine());
  SceneObject* floor = h.Create("Floor");
  floor->transform()->SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
  Transform* firstHips = nullptr;
  for (Vec3 r : roots) {
    SceneObject* root = h.Create("Enemy");
    root->transform()->SetPosition(r);
    for (SceneObject* s : BuildRagdoll(h.scene(), root->transform(), RagdollTemplate::Humanoid(), "test")) {
      auto* rb = s->GetComponent<Rigidbody>();
      // A threshold of 0 keeps the bodies awake and an infinite limit removes the clamp on spin.
      // Either one would alter the motion on this side and pull the heights apart.
      rb->sleepThreshold = 0;
      rb->maxAngularVelocity = std::numeric_limits<float>::infinity();
      // The root segment comes first in the returned list, so this keeps the hips of the first
      // ragdoll, the counterpart of firstRootHeight.
      if (!firstHips) firstHips = s->transform();
    }
  }
  // Identical while they sag and fall (a pile on the floor later amplifies
  // differences of the last bit).
  for (int i = 0; i < 35; ++i) {
    // The world is stepped directly and not through the harness, so each pass advances both scenes
    // by exactly one step of 0.02 s.
    world.Step(0.02f);
    bare.Step();
    ASSERT_NEAR(firstHips->position().y, bare.firstRootHeight(), 1e-5f) << "step " << i;
  }
  EXPECT_LT(bare.firstRootHeight(), 0.8f);  // it is falling
}

}  // namespace
}  // namespace kp::testing
