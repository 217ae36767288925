#include "avatar/WeaponHandler.h"

#include "avatar/Fighter.h"
#include "avatar/IShell.h"
#include "core/User.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/routine/Waits.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace kp {

void WeaponHandler::Describe(FieldList<WeaponHandler>& f) {
  f.Field("fighter", &WeaponHandler::fighter)
      .Field("handAnim", &WeaponHandler::handAnim)
      .Field("shellSpawnPoint", &WeaponHandler::shellSpawnPoint)
      .Field("weaponsHolder", &WeaponHandler::weaponsHolder)
      .Field("defaultHands", &WeaponHandler::defaultHands)
      .Field("shellHolder", &WeaponHandler::shellHolder)
      .Field("currentWeaponMode", &WeaponHandler::currentWeaponMode)
      .Field("canThrow", &WeaponHandler::canThrow)
      .Field("knifePrefab", &WeaponHandler::knifePrefab)
      .Field("shellPlaceholder", &WeaponHandler::shellPlaceholder);
}

void WeaponHandler::Start() {
  if (!currentShell) SpawnKnife();
}

void WeaponHandler::SpawnKnife() {
  if (knifePrefab.empty()) return;
  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  if (!assets || !scene()) return;
  if (!shellHolder) {
    LogWarning("WeaponHandler \"{}\": no shellHolder to hold a knife", gameObject()->name());
    return;
  }
  if (currentShell) scene()->Destroy(currentShell.get());
  auto made = assets->Instantiate(*scene(), knifePrefab.path, shellHolder.get());
  if (!made) {
    LogWarning("WeaponHandler \"{}\": knifePrefab: {}", gameObject()->name(), made.error().ToString());
    currentShell = nullptr;
    return;
  }
  SceneObject* knife = made.value();
  knife->transform()->SetLocalPosition(Vec3::zero);
  knife->transform()->SetLocalRotation(Quat::identity);
  currentShell = knife;
  if (shellPlaceholder) shellPlaceholder->SetActive(false);
}

void WeaponHandler::Throw(Vec3 point, bool /*isHold*/, Collider* /*col*/) {
  if (!readyToThrow || !canThrow || !User::instance || !User::instance->gameIsRunning) return;
  if (fighter && (fighter->Cutscene || fighter->isFinish)) return;
  // Booster modes arrive with the boosters; every mode throws the knife for now.
  StartRoutine(KnifeThrow(point));
  // TODO(drones): onThrow(true, col) when col belongs to a drone.
  onThrow.Raise(false, nullptr);
}

Routine WeaponHandler::KnifeThrow(Vec3 point) {
  readyToThrow = false;
  if (handAnim) handAnim->SetTrigger("throw");
  co_await WaitForSeconds(delayThrow);
  // TODO(boosters): with autoHeadshotAim the knife takes the computed path to a head.
  if (currentShell) {
    if (IShell* shell = currentShell->GetComponent<IShell>()) shell->LaunchShell(point);
  }
  currentShell = nullptr;
  co_await WaitForSeconds(kReloadDelay);
  SpawnKnife();
  readyToThrow = true;
}

}  // namespace kp
