#include "avatar/WeaponHandler.h"

#include "avatar/Fighter.h"
#include "core/User.h"
#include "platform/animation/Animator.h"

namespace kp {

void WeaponHandler::Describe(FieldList<WeaponHandler>& f) {
  f.Field("fighter", &WeaponHandler::fighter)
      .Field("handAnim", &WeaponHandler::handAnim)
      .Field("canThrow", &WeaponHandler::canThrow);
}

void WeaponHandler::Throw(Vec3 /*point*/, bool /*isHold*/, Collider* /*col*/) {
  if (!canThrow || !User::instance || !User::instance->gameIsRunning) return;
  if (fighter && (fighter->Cutscene || fighter->isFinish)) return;
  if (handAnim) handAnim->SetTrigger("throw");
  onThrow.Raise(false, nullptr);
}

}  // namespace kp
