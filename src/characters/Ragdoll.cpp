/*
 * Performs the swap in a fixed order: camera and player body first, then the pose, then the
 * exchange of the two objects, and last the pushes on the hip. EpicRagdoll goes through
 * EnableRagdoll, so its forces meet a copy that is already posed and switched on. An unset handle
 * skips the steps that need it and the rest still run.
 */
#include "characters/Ragdoll.h"

#include <algorithm>
#include <cstddef>

#include "avatar/Follow.h"
#include "avatar/Player.h"
#include "platform/log/Log.h"
#include "platform/physics/ForceMode.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/text/Strings.h"
#include "ui/UIManager.h"

namespace kp {

namespace {

// A weapon socket the animated character has and its ragdoll copy has not.
constexpr const char* kSkippedBone = "ballhand";

}  // namespace

void Ragdoll::Describe(FieldList<Ragdoll>& f) {
  f.Field("graphicRender", &Ragdoll::graphicRender)
      .Field("character", &Ragdoll::character)
      .Field("ragdoll", &Ragdoll::ragdoll)
      .Field("originalHip", &Ragdoll::originalHip)
      .Field("ragdollHip", &Ragdoll::ragdollHip)
      .Field("hands", &Ragdoll::hands);
}

void Ragdoll::EnableRagdoll(Player* player) {
  if (Follow* camera = UIManager::AvatarCamera(); camera && ragdollHip)
    camera->target = Handle<Transform>(ragdollHip->transform(), ragdollHip->gameObject());
  if (player && player->rg) player->rg->isKinematic = true;
  CopyPose();
  // Detached before the next line, because a copy parented under the character would go inactive
  // with it.
  if (Transform* copy = ragdoll.get()) copy->DetachFromParent();
  if (Transform* original = character.get()) original->gameObject()->SetActive(false);
  if (Transform* copy = ragdoll.get()) copy->gameObject()->SetActive(true);
}

void Ragdoll::CopyPose() {
  Transform* from = originalHip.get();
  Transform* to = ragdollHip ? ragdollHip->transform() : nullptr;
  if (!from || !to) {
    LogWarning("Ragdoll \"{}\": no {}; the ragdoll keeps its own pose", gameObject()->name(),
               from ? "ragdollHip" : "originalHip");
    return;
  }
  std::vector<Transform*> source = from->GetDescendants();
  // Bones are paired by list index, not by name, so one extra bone shifts every later pair: hip,
  // arm, ballhand, leg against hip, arm, leg would give the copy's leg the socket's pose. Names
  // are lowered first, so the constant must stay lower case.
  std::erase_if(source, [](const Transform* t) { return ToLower(t->gameObject()->name()) == kSkippedBone; });
  const std::vector<Transform*> target = to->GetDescendants();
  if (source.size() != target.size()) {
    LogWarning("Ragdoll \"{}\": the character has {} bones to copy and the ragdoll {}; only the first {} are posed",
               gameObject()->name(), source.size(), target.size(), std::min(source.size(), target.size()));
  }
  const std::size_t count = std::min(source.size(), target.size());
  for (std::size_t i = 0; i < count; ++i) {
    target[i]->SetPosition(source[i]->position());
    target[i]->SetRotation(source[i]->rotation());
  }
}

void Ragdoll::EpicRagdoll(Player* player, bool epic, std::optional<Vec3> additionalForce) {
  EnableRagdoll(player);
  Rigidbody* hip = ragdollHip.get();
  // Without a hip the swap above has still happened; just the pushes are dropped.
  if (!hip) return;
  if (epic) {
    const Transform* t = hip->transform();
    // For a hip at (0, 1, 0) facing +z this gives (0, 0.5, -1), so the blast drives the hip
    // forwards and up.
    const Vec3 origin = t->position() - t->forward() * kEpicBehind - Vec3::up * kEpicBelow;
    hip->AddExplosionForce(kEpicForce, origin, kEpicRadius, kEpicUpwardsModifier, ForceMode::VelocityChange);
  }
  if (additionalForce) hip->AddForce(*additionalForce, ForceMode::VelocityChange);
}

void Ragdoll::ColorPlayer(Color color) {
  if (SkinnedMeshRenderer* body = graphicRender.get()) body->material()->SetColor("_Color", color);
  // The copy waits inactive until the swap, so it is searched inactive too.
  if (Transform* copy = ragdoll.get()) {
    if (auto* mesh = copy->gameObject()->GetComponentInChildren<SkinnedMeshRenderer>(true))
      mesh->material()->SetColor("_Color", color);
  }
}

}  // namespace kp
