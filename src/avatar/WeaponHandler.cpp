/*
 * Keeps a projectile ready in the avatar's hand and sends it off on Throw. Thrown weapons run a
 * routine that waits for the animation, releases the held object and refills the hand, with
 * readyToThrow barring another throw meanwhile; shooting weapons spawn a projectile at the muzzle
 * instead. ChangeWeaponMode and SetDefaultWeapon swap the weapon, the hands and their animations,
 * and both need the rest pose that RememberHandsRest reads before anything moves the hands. A VIP
 * skin goes through the same path by arming its own booster. While autoHeadshotAim is set,
 * released knives home in on an enemy.
 */
#include "avatar/WeaponHandler.h"

#include <limits>

#include "avatar/Fighter.h"
#include "avatar/IDamageable.h"
#include "avatar/IShell.h"
#include "avatar/Shell.h"
#include "boosters/AssetName.h"
#include "boosters/Booster.h"
#include "characters/Enemy.h"
#include "core/User.h"
#include "level/Level.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/routine/Waits.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "shop/ISkin.h"
#include "ui/UIManager.h"

namespace kp {

namespace {

// A handle to a transform is built together with its object; null gives an empty handle, so
// lookups can be passed in directly.
Handle<Transform> TransformHandle(Transform* t) { return t ? Handle<Transform>(t, t->gameObject()) : Handle<Transform>(); }

}  // namespace

void WeaponHandler::Describe(FieldList<WeaponHandler>& f) {
  f.Field("fighter", &WeaponHandler::fighter)
      .Field("handAnim", &WeaponHandler::handAnim)
      .Field("shellSpawnPoint", &WeaponHandler::shellSpawnPoint)
      .Field("bazukaWeapon", &WeaponHandler::bazukaWeapon)
      .Field("bazukaShellSpawnPoint", &WeaponHandler::bazukaShellSpawnPoint)
      .Field("weaponsHolder", &WeaponHandler::weaponsHolder)
      .Field("defaultAnimationsSet", &WeaponHandler::defaultAnimationsSet)
      .Field("defaultHands", &WeaponHandler::defaultHands)
      .Field("shellHolder", &WeaponHandler::shellHolder)
      .Field("currentWeaponMode", &WeaponHandler::currentWeaponMode)
      .Field("canThrow", &WeaponHandler::canThrow)
      .Field("knifePrefab", &WeaponHandler::knifePrefab)
      .Field("shellPlaceholder", &WeaponHandler::shellPlaceholder);
}

void WeaponHandler::Awake() { RememberHandsRest(); }

// The rig's own rest pose is the hands' standard placement: weapons and their
// animators are put back there. Taken from the plain hands the first time they
// are known (a booster may be armed before this component starts).
void WeaponHandler::RememberHandsRest() {
  if (handsRestKnown_) return;
  Animator* hands = defaultHands ? defaultHands.get() : handAnim.get();
  if (!hands) return;
  // BackToDefaultHands returns to this animator, so it is remembered even when just handAnim was
  // authored.
  if (!defaultHands) defaultHands = hands;
  // Read once, before a booster can shift the hands; a later reading could take a weapon's
  // placement for the rest pose.
  handsPosition_ = hands->transform()->localPosition();
  handsRotation_ = hands->transform()->localRotation();
  if (!defaultAnimationsSet) defaultAnimationsSet = hands->controller();
  handsRestKnown_ = true;
}

void WeaponHandler::Start() {
  RememberHandsRest();
  // Something may have filled the hand before the start, and spawning again would replace it.
  if (!currentShell) SpawnKnife();
}

std::shared_ptr<const Booster> WeaponHandler::LoadedBazukaWeapon() {
  // Answers from the first attempt on, also with null when that attempt failed.
  if (bazukaRead_) return bazuka_;
  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  if (bazukaWeapon.empty() || !assets) return nullptr;
  // Set before the load, so a broken asset is read and logged once. The return above leaves it
  // unset, so a call made before the assets exist can be repeated.
  bazukaRead_ = true;
  auto loaded = LoadBooster(*assets, bazukaWeapon.path);
  if (!loaded) {
    LogWarning("WeaponHandler \"{}\": bazukaWeapon: {}", gameObject()->name(), loaded.error().ToString());
    return nullptr;
  }
  bazuka_ = loaded.value();
  return bazuka_;
}

bool WeaponHandler::IsBazuka(const Booster* booster) const {
  // Compares names taken from the path, so the question needs no loading.
  return booster && !bazukaWeapon.empty() && booster->assetName == AssetNameOf(bazukaWeapon.path);
}

// TODO(boosters): the booster manager's active booster once it exists; the
// held one answers the same for every booster but the auto-aim one.
const Booster* WeaponHandler::ActiveBooster() const { return currentBooster.get(); }

// Returns null after logging, so callers have to check the result; `field` serves just the log
// text.
SceneObject* WeaponHandler::InstantiateUnder(const TemplateRef& what, Transform* parent, const char* field) {
  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  if (what.empty() || !assets || !scene()) {
    LogWarning("WeaponHandler \"{}\": no {} to instantiate", gameObject()->name(), field);
    return nullptr;
  }
  auto made = assets->Instantiate(*scene(), what.path, parent);
  if (!made) {
    LogWarning("WeaponHandler \"{}\": {}: {}", gameObject()->name(), field, made.error().ToString());
    return nullptr;
  }
  return made.value();
}

void WeaponHandler::LightMagicFire(SceneObject* shell) {
  if (!shell) return;
  if (Shell* knife = shell->GetComponent<Shell>()) knife->EnableMagicFire();
}

void WeaponHandler::SpawnKnife() {
  // The template of the chosen skin takes precedence over the authored one. If the result is
  // empty, the knife in the hand stays.
  const TemplateRef prefab = shellSkin ? shellSkin->GetPrefab() : knifePrefab;
  if (prefab.empty()) return;
  if (!shellHolder) {
    LogWarning("WeaponHandler \"{}\": no shellHolder to hold a knife", gameObject()->name());
    return;
  }
  // Removed after the checks above, so a missing holder does not cost the avatar its knife. If the
  // new instance fails, though, the hand stays empty.
  if (currentShell) scene()->Destroy(currentShell.get());
  currentShell = nullptr;
  SceneObject* knife = InstantiateUnder(prefab, shellHolder.get(), "knife template");
  if (!knife) return;
  knife->transform()->SetLocalPosition(Vec3::zero);
  knife->transform()->SetLocalRotation(Quat::identity);
  currentShell = knife;
  if (shellPlaceholder) shellPlaceholder->SetActive(false);
  // A knife made while auto-aim is on has to be lit here, since ChangeWeaponMode lit just the one
  // held at that moment.
  if (autoHeadshotAim) LightMagicFire(knife);
}

void WeaponHandler::SpawnBoosterShell(Vec3 position, Transform* parent, Quat quaternion) {
  // Uses the member template, so callers must set currentBoosterShellPrefab first. Position and
  // rotation are local to `parent`.
  SceneObject* shell = InstantiateUnder(currentBoosterShellPrefab, parent, "booster shellPrefab");
  if (!shell) return;
  shell->transform()->SetLocalPosition(position);
  shell->transform()->SetLocalRotation(quaternion);
  instancedShellBooster = shell;
  if (autoHeadshotAim) LightMagicFire(shell);
}

void WeaponHandler::Throw(Vec3 point, bool /*isHold*/, Collider* targetCollider) {
  // readyToThrow is false from the start of a throw until the hand is refilled, so taps in between
  // are dropped, not queued.
  if (!readyToThrow || !canThrow || !User::instance || !User::instance->gameIsRunning) return;
  if (fighter && (fighter->Cutscene || fighter->isFinish)) return;
  switch (currentWeaponMode) {
    case WeaponMode::weapon_throw:
    case WeaponMode::boss_kill_cutscene:
    case WeaponMode::crossbow:
      // The routine takes the target as a handle, because the collider may be destroyed during the
      // wait before the release.
      StartRoutine(BoosterThrow(point, targetCollider));
      break;
    case WeaponMode::weapon_shot:
    case WeaponMode::hands_shot:
      Shot(point);
      break;
    default:
      // Any other mode throws the plain knife.
      StartRoutine(KnifeThrow(point, targetCollider));
      break;
  }
  const bool atDrone = targetCollider && targetCollider->GetComponentInParent<IDroneTarget>();
  // Raised when the throw has begun, not when it lands. The collider is passed on just for a
  // drone; other targets arrive as null.
  onThrow.Raise(atDrone, atDrone ? targetCollider : nullptr);
}

void WeaponHandler::Release(SceneObject* held, Vec3 point, Collider* targetCollider) {
  // The held object may have disappeared while the animation ran; the throw then passes without a
  // projectile.
  if (!held) return;
  if (autoHeadshotAim) {
    CalculatedThrow(held, point, targetCollider);
  } else if (IShell* shell = held->GetComponent<IShell>()) {
    shell->LaunchShell(point);
  }
}

Routine WeaponHandler::KnifeThrow(Vec3 point, Handle<Collider> targetCollider) {
  readyToThrow = false;
  if (handAnim) handAnim->SetTrigger("throw");
  co_await WaitForSeconds(delayThrow);
  // Reads currentShell after the wait, so a knife swapped in during the animation is the one that
  // flies.
  Release(currentShell.get(), point, targetCollider.get());
  // Forgotten before the reload: SpawnKnife destroys whatever currentShell still points to, which
  // would be the knife in flight.
  currentShell = nullptr;
  co_await WaitForSeconds(kReloadDelay);
  SpawnKnife();
  // Last, so that the next throw finds a knife in the hand.
  readyToThrow = true;
}

Routine WeaponHandler::BoosterThrow(Vec3 point, Handle<Collider> targetCollider) {
  readyToThrow = false;
  if (handAnim) handAnim->SetTrigger("throw");
  co_await WaitForSeconds(delayThrow);
  // Works like KnifeThrow but with the booster's shell; the pointer is cleared below so that a
  // weapon change does not destroy the shell in flight.
  Release(instancedShellBooster.get(), point, targetCollider.get());
  instancedShellBooster = nullptr;
  // The bazooka fires once: the boss finish ends with it.
  if (IsBazuka(ActiveBooster())) co_return;
  // The bazooka does not get this far, so readyToThrow stays false after its shot.
  co_await WaitForSeconds(kReloadDelay);
  // The booster may have ended during the wait. Then no shell is made, but throwing is allowed
  // again.
  if (currentBooster) {
    // A crossbow bolt sits on the weapon's own spawn point; other booster shells sit in the hand's
    // holder.
    Transform* parent = currentWeaponMode == WeaponMode::crossbow ? weaponBulletStart.get() : weaponsHolder.get();
    SpawnBoosterShell(currentBooster->shellPosition, parent, Quat::identity);
  }
  readyToThrow = true;
}

void WeaponHandler::Shot(Vec3 shotTargetPoint) {
  if (!engine()) return;
  const double now = engine()->time().unscaledTime();
  // shotDelay holds the time of the last shot, not a duration. The clock is unscaled, so slow
  // motion does not slow the rate of fire.
  if (now - shotDelay < kShotInterval) return;
  shotDelay = now;
  if (handAnim) handAnim->SetTrigger("throw");
  // A weapon without a named muzzle fires from the holder.
  Transform* muzzle = weaponBulletStart ? weaponBulletStart.get() : weaponsHolder.get();
  // Made without a parent, so it does not move along with the hands, and placed at the muzzle
  // before the launch reads its position.
  SceneObject* shell = InstantiateUnder(currentBoosterShellPrefab, nullptr, "booster shellPrefab");
  if (!shell) return;
  if (muzzle) shell->transform()->SetPosition(muzzle->position());
  shell->transform()->SetRotation(Quat::identity);
  if (IShell* launched = shell->GetComponent<IShell>()) launched->LaunchShell(shotTargetPoint);
}

void WeaponHandler::CalculatedThrow(SceneObject* shell, Vec3 positionToWorld, Collider* targetCollider) {
  if (!shell) return;
  IShell* projectile = shell->GetComponent<IShell>();
  Enemy* aimed = targetCollider ? targetCollider->GetComponentInParent<Enemy>() : nullptr;
  // A touched object that takes damage but is no enemy must be hit itself, so homing is ruled out
  // for it.
  const bool damageableNoEnemy = targetCollider && !aimed && FindDamageable(targetCollider->gameObject());
  const Level* level = Level::instance.get();
  Enemy* target = aimed;
  // With no enemy under the tap, the nearest one is chosen, measured from this component to the
  // pelvis. Squared distances keep the order without a root: 3 and 5 units compare as 9 and 25.
  if (!target && !damageableNoEnemy && level) {
    const Vec3 from = transform()->position();
    float best = std::numeric_limits<float>::infinity();
    for (const Handle<Enemy>& candidate : level->allEnemies) {
      if (!candidate) continue;
      const float d = (candidate->pelvisObject()->transform()->position() - from).sqrMagnitude();
      if (d < best) {
        best = d;
        target = candidate.get();
      }
    }
  }
  Shell* knife = shell->GetComponent<Shell>();
  // Homing needs both an enemy and a Shell. Without them the projectile flies straight to the
  // tapped point.
  if (damageableNoEnemy || !target || !knife) {
    if (projectile) projectile->LaunchShell(positionToWorld);
    return;
  }
  knife->CalculatedLaunch(target);
}

// Matches lower-case "vip" anywhere in the name: "knife_vip_2" counts, "VIP knife" does not.
bool WeaponHandler::SkinIsVip() const { return shellSkin && shellSkin->GetName().find("vip") != std::string::npos; }

std::shared_ptr<const Booster> WeaponHandler::SkinBooster() const {
  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  const std::string path = shellSkin ? shellSkin->GetAdditionalData(kSkinBoosterData) : std::string();
  if (path.empty() || !assets) {
    LogWarning("WeaponHandler \"{}\": skin \"{}\" names no booster", gameObject()->name(),
               shellSkin ? shellSkin->GetName() : std::string());
    return nullptr;
  }
  auto loaded = LoadBooster(*assets, path);
  if (!loaded) {
    // shellSkin cannot be null here, since without a skin the path would have been empty.
    LogWarning("WeaponHandler \"{}\": skin \"{}\": {}", gameObject()->name(), shellSkin->GetName(),
               loaded.error().ToString());
    return nullptr;
  }
  return loaded.value();
}

void WeaponHandler::SetKnifePrefab(std::shared_ptr<const ISkin> skin) {
  if (!skin || skin->GetPrefab().empty()) {
    LogWarning("WeaponHandler \"{}\": skin \"{}\" has no template; the knife stays", gameObject()->name(),
               skin ? skin->GetName() : std::string());
    return;
  }
  // Stored before SetDefaultWeapon runs, because that call asks the current skin whether it is
  // VIP.
  shellSkin = std::move(skin);
  // The VIP booster in the hand belongs to the previous skin, so it is dropped. If the new skin is
  // VIP too, this call already arms its booster, and the test for a held booster below then
  // returns.
  if (currentBooster && currentBooster->assetName == kVipBoosterName) SetDefaultWeapon(false, true);
  if (!SkinIsVip()) {
    // If a booster is held and its mode has hidden the holder, the new knife stays unseen until
    // SetDefaultWeapon shows the holder again.
    SpawnKnife();
    return;
  }
  // The VIP weapon waits until the booster held now ends.
  if (currentBooster) return;
  // A VIP skin whose booster cannot be loaded falls back to its knife template.
  if (auto vip = SkinBooster()) {
    ChangeWeaponMode(std::move(vip), true);
  } else {
    SpawnKnife();
  }
}

void WeaponHandler::PlaceHands(Animator& hands) const {
  hands.transform()->SetLocalPosition(handsPosition_);
  hands.transform()->SetLocalRotation(handsRotation_);
}

void WeaponHandler::BackToDefaultHands() {
  if (handAnim.get() == defaultHands.get()) return;
  // Hands that came with a weapon are destroyed, except when the animator sits on this component's
  // own object, which would take the handler with it.
  if (handAnim && handAnim->gameObject() != gameObject()) scene()->Destroy(handAnim->gameObject());
  handAnim = defaultHands;
  if (defaultHands) defaultHands->gameObject()->SetActive(true);
}

void WeaponHandler::SetDefaultWeapon(bool takeAnimation, bool changeWeaponMode) {
  RememberHandsRest();
  // For a VIP skin the default is its own weapon, so both parameters are ignored. If its booster
  // fails to load, the plain knife below is used.
  if (SkinIsVip()) {
    if (auto vip = SkinBooster()) {
      ChangeWeaponMode(std::move(vip), true);
      return;
    }
  }
  // With the flag off, the mode stays and just the objects and hands are reset.
  if (changeWeaponMode) currentWeaponMode = WeaponMode::default_throw;
  // The held objects go before the hands change, so nothing of the old weapon remains beside the
  // knife.
  if (instancedShellBooster) scene()->Destroy(instancedShellBooster.get());
  if (currentWeapon) scene()->Destroy(currentWeapon.get());
  instancedShellBooster = nullptr;
  currentWeapon = nullptr;
  // The plain hands first: they are the ones that come back and take the knife.
  BackToDefaultHands();
  if (handAnim) {
    handAnim->SetFloat("Attack speed", kDefaultAttackSpeed);
    handAnim->SetFloat("Run speed", 1);
    // Undoes the offset that weapon_shot and boss_kill_cutscene give the hands.
    PlaceHands(*handAnim);
    if (defaultAnimationsSet && handAnim->controller() != defaultAnimationsSet)
      handAnim->SetController(defaultAnimationsSet);
    if (takeAnimation) handAnim->SetTrigger("take_weapon");
  }
  // Booster modes hide the holder together with the knife in it; showing it brings that knife
  // back.
  if (shellHolder) shellHolder->gameObject()->SetActive(true);
  // Back to the plain knife is also the end of the auto-aim: the knives stop
  // burning, so they stop homing too.
  autoHeadshotAim = false;
  if (currentShell) {
    // The fire is stopped but kept, so that EnableMagicFire can play the same instance again.
    if (Shell* knife = currentShell->GetComponent<Shell>(); knife && knife->magicFire) knife->magicFire->Stop();
  }
  currentBooster = nullptr;
}

void WeaponHandler::ChangeWeaponMode(std::shared_ptr<const Booster> booster, bool takeAnimation) {
  if (!booster) {
    LogWarning("WeaponHandler \"{}\": no booster to arm", gameObject()->name());
    return;
  }
  RememberHandsRest();
  // Auto-aim is no weapon of its own: it returns to the default one and changes how that is
  // released. currentBooster is therefore not set to this booster.
  if (booster->autoAim) {
    SetDefaultWeapon(false, true);
    // Must follow SetDefaultWeapon, which clears the flag.
    autoHeadshotAim = true;
    LightMagicFire(currentShell.get());
    // With a VIP skin the default weapon may itself hold a booster shell, so both possible shells
    // are lit.
    LightMagicFire(instancedShellBooster.get());
    return;
  }
  // The crossbow keeps a running auto-aim; other weapons end it.
  if (autoHeadshotAim && booster->weaponMode != WeaponMode::crossbow) autoHeadshotAim = false;
  currentWeaponMode = booster->weaponMode;

  if (instancedShellBooster) scene()->Destroy(instancedShellBooster.get());
  if (currentWeapon) scene()->Destroy(currentWeapon.get());
  instancedShellBooster = nullptr;
  currentWeapon = nullptr;
  // Runs before the new weapon is made, since that weapon may bring hands of its own and take over
  // handAnim.
  BackToDefaultHands();

  const auto hideKnife = [this] {
    if (shellHolder) shellHolder->gameObject()->SetActive(false);
  };
  const WeaponMode mode = booster->weaponMode;
  if (mode == WeaponMode::hands_shot || mode == WeaponMode::crossbow) {
    hideKnife();
    const kp::UIManager* ui = User::instance ? User::instance->UIManager.get() : nullptr;
    // These weapons hang from the main camera and so follow the view.
    Transform* eye = ui && ui->mainCamera ? ui->mainCamera->transform() : nullptr;
    currentWeapon = InstantiateUnder(booster->weaponPrefab, eye, "booster weaponPrefab");
    currentBoosterShellPrefab = booster->shellPrefab;
    if (currentWeapon) {
      // Found by name, so a weapon template needs a descendant called exactly "shellSpawnPoint".
      // Otherwise the handle is empty and Shot uses the holder.
      weaponBulletStart = TransformHandle(currentWeapon->transform()->FindDescendant("shellSpawnPoint"));
      if (Animator* own = currentWeapon->GetComponentInChildren<Animator>()) {
        // The plain hands are hidden, not destroyed, because BackToDefaultHands shows them again.
        if (defaultHands) defaultHands->gameObject()->SetActive(false);
        handAnim = own;
      }
      if (mode == WeaponMode::crossbow) {
        currentWeapon->transform()->SetLocalPosition(booster->weaponPosition);
        currentWeapon->transform()->SetLocalEulerAngles(booster->weaponEuler);
        // The bolt is parented to the spawn point found above and uses the shell template set
        // before, so both must come first.
        SpawnBoosterShell(booster->shellPosition, weaponBulletStart.get(), Quat::identity);
      }
    }
  }

  // handAnim is now either the weapon's own animator or the plain hands; both get the booster's
  // speeds and the rest pose.
  if (handAnim) {
    if (booster->animations) handAnim->SetController(booster->animations);
    handAnim->SetFloat("Attack speed", booster->animationAttackSpeed);
    handAnim->SetFloat("Run speed", booster->animationRunSpeed);
    PlaceHands(*handAnim);
    if (takeAnimation) {
      handAnim->Play("Take Weapon");
      if (fighter) fighter->RunIdle();
    }
  }

  if (mode == WeaponMode::weapon_shot || mode == WeaponMode::boss_kill_cutscene) {
    hideKnife();
    currentWeapon = InstantiateUnder(booster->weaponPrefab, weaponsHolder.get(), "booster weaponPrefab");
    currentBoosterShellPrefab = booster->shellPrefab;
    if (currentWeapon) {
      currentWeapon->transform()->SetLocalPosition(Vec3::zero);
      currentWeapon->transform()->SetLocalRotation(Quat::identity);
      // The muzzle is looked for under the first child of the weapon by its exact name, so the
      // template's child order matters as well as the name.
      Transform* first = currentWeapon->transform()->childCount() > 0 ? currentWeapon->transform()->GetChild(0) : nullptr;
      weaponBulletStart = TransformHandle(first ? first->Find("Bullet start (no rename)") : nullptr);
    }
    if (handAnim) {
      // Comes after PlaceHands above, which would otherwise put the hands back to rest. In these
      // modes the booster's weapon offset moves the hands, while the weapon stays at zero in its
      // holder.
      handAnim->transform()->SetLocalPosition(booster->weaponPosition);
      handAnim->transform()->SetLocalEulerAngles(booster->weaponEuler);
    }
  } else if (mode == WeaponMode::weapon_throw) {
    hideKnife();
    // Set before the spawn on the next line, which reads this member.
    currentBoosterShellPrefab = booster->shellPrefab;
    SpawnBoosterShell(booster->shellPosition, weaponsHolder.get(), Quat::identity);
  }
  // Moved last, because the steps above still read `booster`.
  currentBooster = std::move(booster);
}

}  // namespace kp
