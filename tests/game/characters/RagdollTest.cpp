/*
 * Tests the swap of an animated character for a ragdoll copy. The fixture builds a character with
 * a posed skeleton and, beside it, an inactive copy whose bones lie elsewhere, then links both to
 * the component. EnableRagdoll carries the pose over bone by bone in order, hides the character,
 * frees the copy from its parent and points the camera at its hip; EpicRagdoll also gives the hip
 * a velocity. The last test colours both meshes before a swap.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "avatar/Follow.h"
#include "avatar/Player.h"
#include "characters/Ragdoll.h"
#include "game/level/LevelSceneSupport.h"
#include "platform/math/Quat.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Transform.h"
#include "ui/UIManager.h"

namespace kp::test {
namespace {

// A character with a hip bone and three bones under it, the third named as the
// test asks; beside it, inactive, a ragdoll copy whose hip body has two bones
// under it. The character's hip faces +x, so the copy's forward is +x once posed.
class RagdollTest : public LevelScene {
 protected:
  // The character has three bones under its hip and the copy two, so one is left over. Which one
  // depends on the name of the third: a weapon socket is skipped, and otherwise the last bone has
  // no partner.
  void Build(const std::string& thirdBoneName = "Hand") {
    root = h.Create("Enemy");
    swap = root->AddComponent<Ragdoll>();
    player = root->AddComponent<Player>();
    player->rg = root->AddComponent<Rigidbody>();

    SceneObject* character = h.Create("Character", root->transform());
    character->AddComponent<SkinnedMeshRenderer>();
    hip = h.Create("Hip", character->transform());
    hip->transform()->SetPosition({1, 1, 0});
    // A quarter turn about y takes the forward axis from +z to +x, which gives the throw test its
    // direction.
    hip->transform()->SetRotation(Quat::Euler(0, 90, 0));
    spine = Bone("Spine", hip, {1, 1.5f, 0});
    third = Bone(thirdBoneName, hip, {1.3f, 1.2f, 0});
    hand = Bone("Hand2", hip, {0.7f, 1.2f, 0});

    SceneObject* copy = h.Create("RagdollCopy", root->transform());
    copy->SetActive(false);
    copyMesh = copy->AddComponent<SkinnedMeshRenderer>();
    copyHip = h.Create("HipRg", copy->transform());
    // The copy's bones start at the origin, away from the character's, so a bone that was not
    // posed shows.
    copySpine = Bone("SpineRg", copyHip, {0, 0, 0});
    copyHand = Bone("HandRg", copyHip, {0, 0, 0});
    auto* hipBody = copyHip->AddComponent<Rigidbody>();

    swap->graphicRender = character->GetComponent<SkinnedMeshRenderer>();
    swap->character = Handle<Transform>(character->transform(), character);
    swap->ragdoll = Handle<Transform>(copy->transform(), copy);
    swap->originalHip = Handle<Transform>(hip->transform(), hip);
    swap->ragdollHip = hipBody;
  }

  // Sets the position in world space, so the parent's place and turn do not matter to the numbers
  // given.
  SceneObject* Bone(const std::string& name, SceneObject* parent, Vec3 position) {
    SceneObject* o = h.Create(name, parent->transform());
    o->transform()->SetPosition(position);
    return o;
  }

  static void ExpectAt(const SceneObject* o, Vec3 p) {
    EXPECT_LT(Vec3::Distance(o->transform()->position(), p), 1e-4f) << o->name();
  }

  SceneObject* root = nullptr;
  Ragdoll* swap = nullptr;
  Player* player = nullptr;
  SceneObject *hip = nullptr, *spine = nullptr, *third = nullptr, *hand = nullptr;
  SceneObject *copyHip = nullptr, *copySpine = nullptr, *copyHand = nullptr;
  SkinnedMeshRenderer* copyMesh = nullptr;
};

// With the socket passed over, the copy's second bone takes the place of "Hand2" at x 0.7, not the
// socket's at 1.3. A socket copied by mistake would put it 0.6 off.
TEST_F(RagdollTest, AWeaponSocketInAnyCaseIsLeftOutOfThePoseCopy) {
  for (const char* name : {"ballhand", "BallHand", "BALLHAND"}) {
    SCOPED_TRACE(name);
    h.scene().DestroyAll();
    user = h.Create("User")->AddComponent<User>();
    Build(name);
    swap->EnableRagdoll(player);
    ExpectAt(copyHip, {1, 1, 0});
    EXPECT_LT(Quat::Angle(copyHip->transform()->rotation(), Quat::Euler(0, 90, 0)), 0.01f);
    ExpectAt(copySpine, spine->transform()->position());
    ExpectAt(copyHand, hand->transform()->position());  // the bone after the socket
  }
}

// Here the third bone is an ordinary one and takes the copy's second place; "Hand2" comes last and
// is not copied.
TEST_F(RagdollTest, WithoutASocketTheBonesPairInOrder) {
  Build("Hand");
  swap->EnableRagdoll(player);
  ExpectAt(copySpine, spine->transform()->position());
  ExpectAt(copyHand, third->transform()->position());
}

TEST_F(RagdollTest, TheCopyReplacesTheCharacterAndTheCameraFollowsItsHip) {
  auto* ui = h.Create("UI")->AddComponent<UIManager>();
  ui->userCamera = h.Create("Camera")->AddComponent<Follow>();
  Build();
  // Looked up before the swap, while the copy is still a child of the enemy.
  SceneObject* copy = swap->ragdoll->gameObject();
  swap->EnableRagdoll(player);

  EXPECT_FALSE(swap->character->gameObject()->activeSelf());
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_EQ(copy->transform()->parent(), nullptr) << "the copy stays when the enemy goes";
  EXPECT_TRUE(player->rg->isKinematic);
  EXPECT_EQ(ui->userCamera->target.get(), copyHip->transform());
}

TEST_F(RagdollTest, TheSwapWithoutACameraOrMainBodyStillHappens) {
  Build();
  // With no UI in the scene and the body handle empty, the swap must do without both. The second
  // call adds a null player and a copy that has already been swapped in.
  player->rg.Reset();
  swap->EnableRagdoll(player);
  swap->EnableRagdoll(nullptr);
  EXPECT_TRUE(swap->ragdoll->gameObject()->activeInHierarchy());
}

TEST_F(RagdollTest, AnEpicSwapThrowsTheHipUpAndForward) {
  // Explosion 1 behind and 0.5 below the hip, radius 10, lifted by 1: the hip
  // gets 50 x (1 - 1.118 / 10) along (forward 1, up 1.5).
  const struct {
    bool epic;
    std::optional<Vec3> additional;
    Vec3 velocity;
  } cases[] = {
      {false, std::nullopt, {0, 0, 0}},
      {true, std::nullopt, {24.634f, 36.951f, 0}},
      {true, Vec3{0, 0, 5}, {24.634f, 36.951f, 5}},
      {false, Vec3{1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.epic ? "epic" : "plain") + (c.additional ? " with extra" : ""));
    h.scene().DestroyAll();
    user = h.Create("User")->AddComponent<User>();
    Build();
    swap->EpicRagdoll(player, c.epic, c.additional);
    // The velocity is read straight after the call with no frame in between, so gravity has no
    // share in it.
    EXPECT_LT(Vec3::Distance(swap->ragdollHip->velocity(), c.velocity), 0.01f) << swap->ragdollHip->velocity();
  }
}

// The colour must reach two separate renderers, the visible character's and the copy's, or the
// body would change colour at the swap.
TEST_F(RagdollTest, ColouringTintsTheCharacterAndTheWaitingCopy) {
  Build();
  const Color red{1, 0, 0, 1};
  swap->ColorPlayer(red);
  EXPECT_EQ(swap->graphicRender->material()->GetColor("_Color"), red);
  EXPECT_EQ(copyMesh->material()->GetColor("_Color"), red) << "the copy is inactive until the swap";
}

}  // namespace
}  // namespace kp::test
