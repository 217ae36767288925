/*
 * Loads physics components, ragdolls and world settings from JSON written to a temporary folder,
 * then checks the live objects or the error text. The fixture prepares the layer table and the
 * component registry before building the asset loader, because templates refer to both by name. A
 * test writes its file, instantiates or loads it by a path without extension, and steps physics
 * where it goes on to inspect joints. Failure tests edit one value of a valid template, so the
 * reported field can be traced to that edit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "PhysicsFixture.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/RagdollBuilder.h"
#include "platform/scene/TypeRegistry.h"

namespace kp::testing {
namespace {

// Physics components and ragdolls written as template files.
class PhysicsAuthoringTest : public PhysicsTest {
 protected:
  PhysicsAuthoringTest() {
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share the path, so leftovers are removed before the folder is made again.
    root = std::filesystem::temp_directory_path() / ("knifepath_physics_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "templates");
    // EXPECT is used because ASSERT returns from the function, which doesn't compile in a
    // constructor.
    EXPECT_TRUE(LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                               h.engine().layers())
                    .ok());
    RegisterPhysicsComponents(registry);
    assets = std::make_unique<Assets>(registry, h.engine().layers(), root);
  }
  ~PhysicsAuthoringTest() override { std::filesystem::remove_all(root); }

  // The temporary stream closes at the end of the statement, so the text is on disk before a load
  // follows. Folders are not created here; the target folder must already exist.
  void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

  std::filesystem::path root;
  TypeRegistry registry;
  // Declared after the registry it was built with, so it is destroyed first.
  std::unique_ptr<Assets> assets;
};

// A crate with a lid hinged to it. The hinge refers to the crate by its id, not its display name,
// and Infinity is written as a string because JSON has no such number.
constexpr const char* kCrate = R"({
  "objects": [{
    "name": "Crate", "id": "crate", "layer": "Destructible", "position": [0, 3, 0],
    "components": [
      {"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.2, "constraints": "FreezeRotation",
                                       "collisionDetectionMode": "Continuous", "interpolation": "Interpolate"}},
      {"type": "BoxCollider", "fields": {"size": [1, 2, 1], "center": [0, 1, 0], "friction": 0.3}}
    ],
    "children": [
      {"name": "Lid", "position": [0, 2.5, 0], "components": [
        {"type": "Rigidbody"},
        {"type": "SphereCollider", "fields": {"radius": 0.25, "isTrigger": false}},
        {"type": "HingeJoint", "fields": {"connectedBody": {"ref": "crate", "component": "Rigidbody"},
                                          "anchor": [0, -0.25, 0], "axis": [1, 0, 0], "useLimits": true,
                                          "limits": {"min": -30, "max": 90}, "breakForce": "Infinity"}}]}
    ]
  }]
})";

TEST_F(PhysicsAuthoringTest, ComponentsReadTheirAuthoredFields) {
  Write("templates/crate.json", kCrate);
  auto made = assets->Instantiate(h.scene(), "templates/crate");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  SceneObject* crate = made.value();
  auto* rb = crate->GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(rb->mass, 3);
  EXPECT_FLOAT_EQ(rb->drag, 0.2f);
  EXPECT_EQ(rb->constraints, RigidbodyConstraints::FreezeRotation);
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::Continuous);
  EXPECT_EQ(rb->interpolation, RigidbodyInterpolation::Interpolate);
  auto* box = crate->GetComponent<BoxCollider>();
  ExpectNear(box->size, {1, 2, 1}, 0);
  EXPECT_FLOAT_EQ(box->friction, 0.3f);
  auto* hinge = crate->transform()->Find("Lid")->gameObject()->GetComponent<HingeJoint>();
  ASSERT_NE(hinge, nullptr);
  // The reference must resolve to the Rigidbody of this very instance, so pointers are compared
  // rather than values.
  EXPECT_EQ(hinge->connectedBody.get(), rb);
  EXPECT_TRUE(hinge->useLimits);
  EXPECT_FLOAT_EQ(hinge->limits.max, 90);
  Steps(1);
  EXPECT_TRUE(hinge->isConnected());
  EXPECT_EQ(world->bodyCount(), 2);
}

// Hips is the root, and Head and Leg both hang from it, giving three bodies but two joints. RADIUS
// is a bare marker, so the text is not valid JSON until it has been replaced.
constexpr const char* kEnemy = R"({
  "objects": [{
    "name": "Enemy", "layer": "EnemyBody",
    "components": [{"type": "RagdollBuilder", "fields": {"ragdoll": {"angularDrag": 0.1, "segments": [
      {"name": "Hips", "position": [0, 1, 0], "shape": "Box", "size": [0.3, 0.2, 0.2], "mass": 3},
      {"name": "Head", "parent": "Hips", "position": [0, 0.4, 0], "shape": "Sphere", "radius": RADIUS, "mass": 1,
       "layer": "EnemyHead", "joint": "Character", "jointAxis": [0, 1, 0], "swingAxis": [0, 0, 1],
       "lowTwistLimit": -30, "highTwistLimit": 30},
      {"name": "Leg", "parent": "Hips", "position": [0, -0.1, 0], "center": [0, -0.2, 0], "radius": 0.06,
       "height": 0.45, "mass": 2, "joint": "Hinge", "jointAxis": [1, 0, 0], "lowTwistLimit": 0, "highTwistLimit": 120}
    ]}}}]
  }]
})";

// Works on a copy of the template and pastes the radius in unquoted, so it must be the text of a
// JSON number. The 6 is the length of the marker.
std::string EnemyWithHeadRadius(const std::string& radius) {
  std::string text = kEnemy;
  text.replace(text.find("RADIUS"), 6, radius);
  return text;
}

TEST_F(PhysicsAuthoringTest, ARagdollDeclaredInATemplateIsBuiltWithoutCode) {
  Write("templates/enemy.json", EnemyWithHeadRadius("0.12"));
  auto made = assets->Instantiate(h.scene(), "templates/enemy");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  auto* ragdoll = made.value()->GetComponent<RagdollBuilder>();
  ASSERT_EQ(ragdoll->segments().size(), 3u);
  SceneObject* head = ragdoll->Segment("Head");
  ASSERT_NE(head, nullptr);
  // Head names its own layer, whereas Leg names none and takes the layer of the enemy object.
  EXPECT_EQ(head->layer(), h.engine().layers().NameToLayer("EnemyHead"));
  EXPECT_EQ(ragdoll->Segment("Leg")->layer(), h.engine().layers().NameToLayer("EnemyBody"));
  EXPECT_FLOAT_EQ(head->GetComponent<SphereCollider>()->radius, 0.12f);
  EXPECT_FLOAT_EQ(ragdoll->Segment("Hips")->GetComponent<Rigidbody>()->angularDrag, 0.1f);
  Steps(1);
  EXPECT_EQ(world->bodyCount(), 3);
  EXPECT_EQ(world->jointCount(), 2);

  // A copy of the live enemy keeps one set of segments.
  SceneObject* copy = assets->Instantiate(h.scene(), *made.value());
  ASSERT_NE(copy, nullptr);
  // The source already has its segments built, and the copy brings them along. Building again on
  // top of them would leave six descendants instead of three.
  EXPECT_EQ(copy->GetComponent<RagdollBuilder>()->segments().size(), 3u);
  EXPECT_EQ(copy->transform()->GetDescendants(false).size(), 3u);
}

TEST_F(PhysicsAuthoringTest, AnImpossibleRagdollFailsToLoadNamingFileAndField) {
  Write("templates/enemy.json", EnemyWithHeadRadius("-0.12"));
  // Silences the console for the rest of the test, since the load is expected to fail.
  LogCapture log(LogCapture::Console::Silence);
  auto made = assets->Instantiate(h.scene(), "templates/enemy");
  ASSERT_FALSE(made.ok());
  const std::string message = made.error().ToString();
  EXPECT_NE(message.find("enemy.json"), std::string::npos) << message;
  // Segments are counted from zero, so Head, the second entry, is reported as 1.
  EXPECT_NE(message.find("segments[1].radius"), std::string::npos) << message;
  // A failed load must leave no partly built ragdoll behind in the physics world.
  EXPECT_EQ(world->bodyCount(), 0);
}

TEST_F(PhysicsAuthoringTest, AJointToAMissingSegmentFailsToLoad) {
  std::string text = EnemyWithHeadRadius("0.12");
  // The long search text is needed to find Leg, because Head has the same parent entry earlier on.
  // Just the first 16 characters, the parent entry itself, are replaced, and the position stays.
  text.replace(text.find(R"("parent": "Hips", "position": [0, -0.1, 0])"), 16, R"("parent": "Knee")");
  Write("templates/enemy.json", text);
  LogCapture log(LogCapture::Console::Silence);
  auto made = assets->Instantiate(h.scene(), "templates/enemy");
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().ToString().find("segments[2].parent"), std::string::npos) << made.error().ToString();
}

TEST_F(PhysicsAuthoringTest, SettingsAreADataAssetWithTheLayerMatrixByName) {
  // The fixture creates the templates folder alone, and Write needs this one to exist.
  std::filesystem::create_directories(root / "settings");
  Write("settings/physics.json", R"({"gravity": [0, -1.62, 0], "solverIterations": 8, "queriesHitTriggers": false,
    "ignoredLayerPairs": [{"first": "Disintegrated", "second": "Floor"}, {"first": "Knife", "second": "Knife"}]})");
  auto settings = assets->LoadData<PhysicsSettings>("settings/physics");
  ASSERT_TRUE(settings.ok()) << settings.error().ToString();
  // The old world is destroyed first. Assigning directly would construct the new one while the old
  // was still attached to the same engine.
  world.reset();
  world = std::make_unique<PhysicsWorld>(h.engine(), settings.value());
  const LayerTable& layers = h.engine().layers();
  // The file lists this pair the other way round, so the ignore rule has to hold in both orders.
  EXPECT_TRUE(world->GetIgnoreLayerCollision(layers.NameToLayer("Floor"), layers.NameToLayer("Disintegrated")));
  EXPECT_TRUE(world->GetIgnoreLayerCollision(layers.NameToLayer("Knife"), layers.NameToLayer("Knife")));
  // Both layers occur in ignored pairs, but not with each other, so they must still collide.
  EXPECT_FALSE(world->GetIgnoreLayerCollision(layers.NameToLayer("Knife"), layers.NameToLayer("Floor")));
  EXPECT_FALSE(world->queriesHitTriggers());
  ExpectNear(world->gravity(), {0, -1.62f, 0}, 1e-6f);
}

}  // namespace
}  // namespace kp::testing
