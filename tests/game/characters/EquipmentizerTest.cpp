/*
 * Tests the re-binding of a skinned mesh from its own bones to another skeleton's, matched by bone
 * name. The fixture builds both skeletons the same way, as named child objects listed in a
 * renderer, and calling Equip with the body's renderer swaps the transforms in the equipment's
 * bone list. The tests then compare that list with the body's by index, covering a different
 * order, a missing name, a repeated name and equipment that has names but no bones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Equipmentizer.h"
#include "platform/log/LogCapture.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/testing/Harness.h"

namespace kp::test {
namespace {

// A piece of equipment with its own bones "Hips", "Spine", "Chest", "Head",
// re-bound to a character's skeleton built from the names each test gives.
class EquipmentizerTest : public ::testing::Test {
 protected:
  SkinnedMeshRenderer* Skeleton(const std::string& name, const std::vector<std::string>& bones) {
    SceneObject* o = h.Create(name);
    std::vector<Transform*> list;
    for (const std::string& bone : bones) list.push_back(h.Create(bone, o->transform())->transform());
    auto* mesh = o->AddComponent<SkinnedMeshRenderer>();
    mesh->SetBones(list);
    return mesh;
  }
  // The component is added after the renderer has received its bones, so the names are there for
  // it to find. The last test covers the opposite situation.
  void MakeEquipment() {
    equipment = Skeleton("Helmet", {"Hips", "Spine", "Chest", "Head"});
    equipmentizer = equipment->gameObject()->AddComponent<Equipmentizer>();
  }
  static std::string NameOf(const Transform* t) { return t ? t->gameObject()->name() : "(none)"; }

  // The harness owns the scene; the pointers below are borrowed from it and stay null until a test
  // builds the equipment.
  Harness h;
  SkinnedMeshRenderer* equipment = nullptr;
  Equipmentizer* equipmentizer = nullptr;
};

// The body lists the same names in reverse, so matching by index would fail: "Hips" is 0 in the
// equipment and 3 in the body. The extra "Tail" must not lengthen the list.
TEST_F(EquipmentizerTest, EveryBoneTakesTheTargetsBoneOfTheSameName) {
  MakeEquipment();
  SkinnedMeshRenderer* body = Skeleton("Body", {"Head", "Chest", "Spine", "Hips", "Tail"});
  LogCapture log;
  equipmentizer->Equip(body);
  const std::vector<Transform*> bound = equipment->bones();
  ASSERT_EQ(bound.size(), 4u);
  const std::vector<Transform*> target = body->bones();
  EXPECT_EQ(bound[0], target[3]);
  EXPECT_EQ(bound[1], target[2]);
  EXPECT_EQ(bound[2], target[1]);
  EXPECT_EQ(bound[3], target[0]);
  EXPECT_EQ(log.Count(LogLevel::Info, {"Unable to map bone"}), 0u);
}

TEST_F(EquipmentizerTest, TheFirstMissingNameIsLoggedOnceAndLeavesItAndTheRestUnbound) {
  MakeEquipment();
  // "Chest" is index 2 of the equipment, so entries 0 and 1 are bound and entries 2 and 3 become
  // null.
  SkinnedMeshRenderer* body = Skeleton("Body", {"Hips", "Spine", "Head"});  // no "Chest"
  LogCapture log;
  equipmentizer->Equip(body);
  const std::vector<LogCapture::Line> lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Unable to map bone \"Chest\" to target skeleton.");
  const std::vector<Transform*> bound = equipment->bones();
  ASSERT_EQ(bound.size(), 4u);
  EXPECT_EQ(NameOf(bound[0]), "Hips");
  // Both skeletons have a bone called "Hips", so the parent's name is what proves that this one
  // belongs to the body.
  EXPECT_EQ(bound[0]->gameObject()->transform()->parent()->gameObject()->name(), "Body");
  EXPECT_EQ(NameOf(bound[1]), "Spine");
  EXPECT_EQ(bound[2], nullptr);
  EXPECT_EQ(bound[3], nullptr) << "\"Head\" exists, but the look-up stopped";
}

// "Spine" stands at 1 and 4 in the body; the equipment's entry 1 must point to number 4.
TEST_F(EquipmentizerTest, OfTwoTargetBonesWithOneNameTheLaterServes) {
  MakeEquipment();
  SkinnedMeshRenderer* body = Skeleton("Body", {"Hips", "Spine", "Chest", "Head", "Spine"});
  equipmentizer->Equip(body);
  EXPECT_EQ(equipment->bones()[1], body->bones()[4]);
}

TEST_F(EquipmentizerTest, EquipmentWithoutItsOwnSkeletonIsBoundByItsAuthoredNames) {
  // Construction is held open so that the authored names are in place before the component starts.
  SceneObject* o = h.scene().CreateObjectUnderConstruction("Boots");
  equipment = o->AddComponent<SkinnedMeshRenderer>();
  equipment->boneNames = {"LeftFoot", "RightFoot"};
  equipmentizer = o->AddComponent<Equipmentizer>();
  {
    // The capture lives for this block alone, keeping the expected message about missing bones off
    // the console.
    LogCapture quiet(LogCapture::Console::Silence);
    h.scene().FinishConstruction(o);  // finds no bones of its own
  }
  SkinnedMeshRenderer* body = Skeleton("Body", {"RightFoot", "LeftFoot"});
  equipmentizer->Equip(body);
  EXPECT_EQ(equipment->bones()[0], body->bones()[1]);
  EXPECT_EQ(equipment->bones()[1], body->bones()[0]);
}

}  // namespace
}  // namespace kp::test
