/*
 * Runs one balance step in a fixed order: upward pushes first, then the hip speed check, then the
 * countdown that can switch the pushes back on.
 */
#include "characters/ProceduralRagdoll.h"

#include "platform/physics/Rigidbody.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"

namespace kp {

void ProceduralRagdoll::BodyPart::Describe(FieldList<BodyPart>& f) {
  f.Field("rg", &BodyPart::rg).Field("force", &BodyPart::force);
}

void ProceduralRagdoll::Describe(FieldList<ProceduralRagdoll>& f) {
  f.Field("render", &ProceduralRagdoll::render)
      .Field("ragdoll", &ProceduralRagdoll::ragdoll)
      .Field("ragdollHip", &ProceduralRagdoll::ragdollHip)
      .Field("partsForBalance", &ProceduralRagdoll::partsForBalance)
      .Field("hip", &ProceduralRagdoll::hip)
      .Field("tryToStand", &ProceduralRagdoll::tryToStand)
      .Field("breakBalanceMagnitude", &ProceduralRagdoll::breakBalanceMagnitude)
      .Field("balance", &ProceduralRagdoll::balance)
      .Field("destoroyed", &ProceduralRagdoll::destoroyed);
}

void ProceduralRagdoll::Balance() {
  if (destoroyed) return;
  if (balance)
    for (const BodyPart& part : partsForBalance)
      if (part.rg) part.rg->AddForce({0, part.force, 0}, ForceMode::Force);
  // With the default of 4 the hip counts as violent above 2 units/s. Each such step restarts the
  // full 3 s, so at 0.02 s per step about 150 calm steps must follow. This line leaves balance as
  // it is, and without tryToStand the timer does not run down.
  if (hip && hip->velocity().sqrMagnitude() > breakBalanceMagnitude) resetBalanceTime = kCalmTime;
  if (tryToStand && resetBalanceTime > 0) {
    resetBalanceTime -= time().fixedDeltaTime();
    if (resetBalanceTime <= 0) balance = true;
  }
}

}  // namespace kp
