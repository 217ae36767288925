#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Rigidbody;
class SkinnedMeshRenderer;
class Transform;

// Holds a ragdoll up by pushing chosen parts upwards every physics step while
// `balance` is on. The enemy switches it off when hit and on when it gets up;
// with `tryToStand` it also comes back on by itself once the hip has been
// calm for a while after a violent movement.
class ProceduralRagdoll : public Component {
 public:
  struct BodyPart {
    Handle<Rigidbody> rg;
    float force = 0;  // newtons, straight up
    static void Describe(FieldList<BodyPart>& f);
  };

  // Seconds of calm hip before a tryToStand ragdoll balances again.
  static constexpr float kCalmTime = 3.0f;

  // --- Authored. ---
  // Kept with the component for the authored set-ups; the balance ignores them.
  Handle<SkinnedMeshRenderer> render;
  Handle<Transform> ragdoll;
  Handle<Transform> ragdollHip;
  std::vector<BodyPart> partsForBalance;  // in order: the shock pushes the second
  Handle<Rigidbody> hip;                  // whose speed tells a violent movement
  bool tryToStand = false;
  float breakBalanceMagnitude = 4;  // squared hip speed (units²/s²) counted as violent

  // --- Run time. ---
  bool balance = true;
  bool destoroyed = false;     // stops everything
  float resetBalanceTime = 0;  // seconds left until balance comes back

  void FixedUpdate() override { Balance(); }
  // One physics step of the balance.
  void Balance();

  static void Describe(FieldList<ProceduralRagdoll>& f);
};

}  // namespace kp
