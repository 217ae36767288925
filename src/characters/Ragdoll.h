#pragma once

#include <optional>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Player;
class Rigidbody;
class SkinnedMeshRenderer;
class Transform;

// Swaps an animated character for a prepared ragdoll copy in the same pose,
// optionally thrown by an explosion, and tints both.
class Ragdoll : public Component {
 public:
  // --- Authored. ---
  Handle<SkinnedMeshRenderer> graphicRender;  // the animated character's body
  Handle<Transform> character;                // the animated character's root
  Handle<Transform> ragdoll;                  // the copy's root, inactive until used
  Handle<Transform> originalHip;              // the animated character's hip bone
  Handle<Rigidbody> ragdollHip;               // the copy's hip
  std::vector<Handle<Transform>> hands;       // not used by the swap

  // The explosion of an epic swap, as a velocity change on the hip: its force,
  // radius and upward modifier, and where it goes off relative to the hip.
  static constexpr float kEpicForce = 50;
  static constexpr float kEpicRadius = 10;
  static constexpr float kEpicUpwardsModifier = 1;
  static constexpr float kEpicBehind = 1;    // units behind the hip
  static constexpr float kEpicBelow = 0.5f;  // units below the hip

  // The camera follows the copy's hip, the player's main body turns kinematic,
  // the copy takes the character's pose and replaces it.
  void EnableRagdoll(Player* player);
  // EnableRagdoll, then with `epic` an explosion under and behind the hip, then
  // `additionalForce` on the hip, both as velocity changes.
  void EpicRagdoll(Player* player, bool epic, std::optional<Vec3> additionalForce = std::nullopt);
  // "_Color" of the character's material and of the copy's first skinned mesh.
  void ColorPlayer(Color color);

  static void Describe(FieldList<Ragdoll>& f);

 private:
  void CopyPose();
};

}  // namespace kp
