#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Enemy;

// Drives the Enemy on its own object: each physics step it pins the standing
// ragdoll down before the attempt starts, lets it fall, kills it when it
// dropped below its floor, attacks the avatar within reach (2 units) and,
// once it has noticed the avatar, walks at it.
class AI : public Component {
 public:
  // --- Authored. ---
  bool isStatic = false;            // never walks (still falls, dies and attacks within reach)
  float distanceFindPlayer = 15;    // units: the avatar is noticed once this near

  Handle<Enemy> host;  // the enemy on the same object, set on creation

  // Units within which the enemy attacks instead of walking.
  static constexpr float kAttackDistance = 2.0f;
  // How far below its floor (highMainFloor) the pelvis may drop before the enemy dies.
  static constexpr float kFallDepth = 0.9f;
  // Seconds of accumulated air time per point of fall damage.
  static constexpr float kFallDamageTime = 3.0f;

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;

  // One physics step of the decision (FixedUpdate calls it).
  void Behaviour();

  static void Describe(FieldList<AI>& f);
};

}  // namespace kp
