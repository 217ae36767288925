/*
 * Carries a knife from the hand to its hit in one of two ways: LaunchShell gives the body one
 * impulse and leaves the flight to physics, while CalculatedLaunch places it along a path from a
 * tween. Both go through Release first, because a knife in the hand has its body and colliders
 * off. A contact in the hit mask leads to Hit, which stops the path, may arm the wall check that
 * FixedUpdate repeats, may stick the knife through Pierce, and passes on the damage last. The
 * direction stored at launch is shared with the wall probes.
 */
#include "avatar/Shell.h"

#include <algorithm>
#include <string_view>
#include <cmath>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/IDamageable.h"
#include "avatar/WeaponHandler.h"
#include "characters/AI.h"
#include "characters/Enemy.h"
#include "characters/EnemyType.h"
#include "characters/ProceduralRagdoll.h"
#include "characters/RagdollMovement.h"
#include "core/GameLayers.h"
#include "core/User.h"
#include "platform/assets/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Bezier.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"

namespace kp {

namespace {

// Null while no User exists, so callers need a fallback: without settings a contact does nothing,
// the model does not spin and no fire is created.
const Settings* GameSettings() { return User::instance ? &User::instance->settings : nullptr; }

// The range test comes before the shift, since shifting a 32-bit value by 32 or more is undefined.
// With mask 12 (bits 2 and 3), layer 3 gives 12 & 8 = 8 and matches, while layer 1 gives 12 & 2 =
// 0 and does not.
bool InMask(LayerMask mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

// TODO(audio): play through the game's clip player once one maps keys to clips.
void PlayClip(std::string_view key) { LogDebug("audio: {}", key); }

// "knife_throw_1" or "knife_throw_2", even odds.
void PlayThrowClip(Engine& engine) { PlayClip(engine.random().Coin() ? "knife_throw_1" : "knife_throw_2"); }

// Null when a link from User through the fighter to its handler is missing. LaunchShell then takes
// the speed from the settings, and CalculatedLaunch starts from where the knife already is.
const WeaponHandler* AvatarWeapon() {
  return User::instance && User::instance->fighter ? User::instance->fighter->weaponHandler.get() : nullptr;
}

// Where a knife stuck in `target` is parented. A rotated child of an unevenly
// scaled object (a wall box of 0.5 x 2.5 x 17) would be sheared with it, so
// under such a target the knife hangs from an unscaled anchor that follows it.
Transform* StickingParent(Transform& target) {
  const Vec3 s = target.lossyScale();
  // The tolerance grows with the largest axis: a scale of 17 allows a difference of 0.0017. The
  // 1.0 in the list keeps it from dropping below 0.0001 for small objects.
  const float tolerance = 1e-4f * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z), 1.0f});
  if (std::fabs(s.x - s.y) <= tolerance && std::fabs(s.y - s.z) <= tolerance) return &target;
  // A flat axis has no inverse (1 / 0), so such a target takes the knife directly.
  if (s.x == 0 || s.y == 0 || s.z == 0) return &target;
  SceneObject* anchor = target.gameObject()->scene()->CreateObject("StuckKnifeAnchor", &target);
  anchor->SetLayer(target.gameObject()->layer());
  anchor->transform()->SetLocalPosition(Vec3::zero);
  anchor->transform()->SetLocalRotation(Quat::identity);
  // With no rotation of its own the anchor shares the target's axes, and the inverse scale cancels
  // axis by axis: the 0.5 x 2.5 x 17 box gets 2, 0.4 and about 0.059, and the knife below sees 1
  // on each.
  anchor->transform()->SetLocalScale({1 / s.x, 1 / s.y, 1 / s.z});
  return anchor->transform();
}

}  // namespace

void Shell::Describe(FieldList<Shell>& f) {
  f.Field("trail", &Shell::trail)
      .Field("magicFire", &Shell::magicFire)
      .Field("autoAimCurvedTrajectory", &Shell::autoAimCurvedTrajectory)
      .Field("autoAimFlyTime", &Shell::autoAimFlyTime)
      .Field("rotate", &Shell::rotate)
      .Field("additionalScale", &Shell::additionalScale)
      .Field("model", &Shell::model)
      .Field("pierceOffset", &Shell::pierceOffset)
      .Field("pierceEulerOffset", &Shell::pierceEulerOffset)
      .Field("rotateAxis", &Shell::rotateAxis)
      .Field("rg", &Shell::rg)
      .Field("nailToWalls", &Shell::nailToWalls);
}

void Shell::SetColliders(bool on) {
  for (Collider* col : gameObject()->GetComponents<Collider>()) col->SetEnabled(on);
}

void Shell::Release() {
  transform()->DetachFromParent(true);
  // Colliders first: the body then joins the world with its shape (and its
  // continuous collision detection sized to it).
  SetColliders(true);
  if (rg) {
    rg->SetEnabled(true);
    // A kinematic body does not respond to forces, so this has to happen before LaunchShell adds
    // its impulse.
    rg->isKinematic = false;
  } else {
    LogWarning("Shell \"{}\": no body to launch; it stays where it is", gameObject()->name());
  }
}

void Shell::LaunchShell(Vec3 positionToWorld) {
  if (engine()) PlayThrowClip(*engine());
  Transform* self = transform();
  const Vec3 d = positionToWorld - self->position();
  // A point nearer than 0.0001 units (1e-8 squared) gives no usable direction, so the knife then
  // flies the way it faces.
  const Vec3 direction = d.sqrMagnitude() > 1e-8f ? d.normalized() : self->forward();
  Release();
  // The roll is multiplied on the right, so it turns the knife about its own flight axis and
  // leaves the heading alone.
  self->SetRotation(Quat::LookRotation(direction) * Quat::AngleAxis(90, Vec3::forward));
  if (rg) {
    const WeaponHandler* weapon = AvatarWeapon();
    const float speed = weapon ? weapon->speedShell : (GameSettings() ? GameSettings()->shellSpeed : 0.0f);
    // An impulse changes velocity by impulse / mass, so `speed` is in units per second only for a
    // body of mass 1; a mass of 2 halves it.
    rg->AddForce(direction * speed, ForceMode::Impulse);
  }
  // Started even when there is no body, so a knife that could not be launched is removed as well.
  EnableAutoDestroy();
  if (rotate) RotateKnife();
  // Added rather than multiplied: with 0.5, a model of scale 1 becomes 1.5 and one of scale 2
  // becomes 2.5.
  if (additionalScale != 0 && model)
    model->transform()->SetLocalScale(model->transform()->localScale() + Vec3::one * additionalScale);
  // Kept for the wall probes, and not updated while gravity bends the flight: they look along the
  // launch direction.
  knifeDirection = direction;
  if (trail) trail->SetActive(true);
}

// Returns before Release when there is no target, which leaves the knife in the hand; the caller
// has to choose another launch for that case.
void Shell::CalculatedLaunch(Enemy* targetEnemy) {
  if (!engine() || !targetEnemy) return;
  PlayThrowClip(*engine());
  Release();
  // Tells Hit to give gravity back at the contact. Clearing nailToWalls makes Hit skip its wall
  // probe.
  autoAim = true;
  nailToWalls = false;
  // Placed along the path, not flown: gravity would only pull it off between placements.
  if (rg) rg->useGravity = false;
  const WeaponHandler* weapon = AvatarWeapon();
  // Moved after Release and before pathStart_ is read, so that the path begins at the spawn point
  // and not at the holder.
  if (weapon && weapon->shellSpawnPoint) transform()->SetPosition(weapon->shellSpawnPoint->transform()->position());
  pathTarget_ = targetEnemy;
  pathStart_ = transform()->position();
  // AimPoint returns pathEnd_ when the target is gone, so it gets a defined value before the first
  // call.
  pathEnd_ = pathStart_;
  const Vec3 face = AimPoint();
  const Vec3 toFace = face - pathStart_;
  knifeDirection = toFace.sqrMagnitude() > 1e-8f ? toFace.normalized() : transform()->forward();
  if (rotate) RotateKnife();
  if (trail) trail->SetActive(true);

  pathBend_ = static_cast<float>(engine()->random().Range(-90, 90));
  LogInfo("Shell \"{}\": computed path bent {} degrees", gameObject()->name(), pathBend_);
  // The control point lies 2 units from the midpoint in the world xy plane: straight up for a bend
  // of 0, toward +x for -90. A quadratic curve goes halfway to its control point, so the knife
  // strays 1 unit from the straight line at t = 0.5.
  pathMiddle_ = (pathStart_ + face) * 0.5f + (Quat::AngleAxis(pathBend_, Vec3::forward) * Vec3::up) * 2.0f;

  calculatedPathTween.Kill();
  Handle<Shell> self = this;
  // The duration is fixed here from the straight distance: 15 units take 1.5 s. A target that
  // moves afterwards changes the knife's real speed, not its arrival time. With autoAimFlyTime
  // above 1 the same duration carries the knife past the face.
  calculatedPathTween = TweenValue(engine()->tweens(), 0, autoAimFlyTime, toFace.magnitude() / kAutoAimSpeed,
                                   [self](float t) {
                                     if (self) self->PlaceOnPath(t);
                                   })
                            .SetEase(Ease::Linear)
                            .SetLink(gameObject());
  // Places and turns the knife at once instead of waiting for the first tween step.
  PlaceOnPath(0);
}

// Looked up again at every placement, so the end of the path follows a moving enemy. Each
// successful lookup refreshes pathEnd_, which becomes the fixed end once the handle is empty.
Vec3 Shell::AimPoint() {
  Enemy* target = pathTarget_.get();
  if (!target) return pathEnd_;
  if (target->face) {
    pathEnd_ = target->face->transform()->position();
  } else {
    // The pelvis is the default; if several segments are on the head layer, the last one in the
    // list wins.
    SceneObject* aim = target->pelvisObject();
    for (const Handle<Rigidbody>& segment : target->rgSegments)
      if (segment && segment->gameObject()->layer() == GameLayers::kEnemyHead) aim = segment->gameObject();
    pathEnd_ = aim->transform()->position();
  }
  return pathEnd_;
}

void Shell::PlaceOnPath(float t) {
  const Vec3 face = AimPoint();
  // A second point slightly further along gives the heading. It passes 1 at the end of the path
  // (1.01 at t = 1), which is why the straight case below interpolates unclamped.
  const float ahead = t + 0.01f;
  Vec3 p, q;
  if (autoAimCurvedTrajectory) {
    // The start and the middle stay as they were at launch and only the end moves, so the curve
    // deforms smoothly while it follows the target.
    p = QuadraticBezier(pathStart_, pathMiddle_, face, t);
    q = QuadraticBezier(pathStart_, pathMiddle_, face, ahead);
  } else {
    p = Vec3::LerpUnclamped(pathStart_, face, t);
    q = Vec3::LerpUnclamped(pathStart_, face, ahead);
  }
  const Vec3 along = q - p;
  // When both points coincide there is no heading, and the knife keeps its last rotation.
  if (along.sqrMagnitude() > 1e-12f)
    transform()->SetRotation(Quat::LookRotation(along.normalized()) * Quat::AngleAxis(pathBend_ + 90, Vec3::forward));
  transform()->SetPosition(p);
  if (rg) {
    // The body is not kinematic here, so velocity picked up from contacts would move it between
    // placements.
    rg->SetVelocity(Vec3::zero);
    rg->SetAngularVelocity(Vec3::zero);
  }
}

void Shell::RotateKnife() {
  if (model) {
    // Centred on the pivot first; an offset model would circle around it instead of spinning in
    // place.
    model->transform()->SetLocalPosition(Vec3::zero);
    model->transform()->SetLocalRotation(Quat::identity);
  }
  const Settings* settings = GameSettings();
  const float period = settings ? settings->shellRotateSpeed : 0.0f;
  if (!rotateAxis || !engine() || period <= 0) return;
  spin_.Kill();
  // One loop is a full turn about the pivot's local y, so a period of 0.5 s gives two turns per
  // second. Linear easing and incremental loops join the turns without a pause, and killing the
  // old tween above keeps two from driving the same pivot.
  spin_ = TweenLocalRotate(engine()->tweens(), *rotateAxis, {0, -360, 0}, period, RotateMode::LocalAxisAdd)
              .SetEase(Ease::Linear)
              .SetLoops(-1, LoopType::Incremental)
              .SetLink(gameObject());
}

void Shell::EnableAutoDestroy() {
  if (!engine()) return;
  // Launching again restarts the countdown instead of leaving an older one to end the knife early.
  deathTween.Kill();
  Handle<SceneObject> self = gameObject();
  deathTween = DelayedCall(
                   engine()->tweens(), kLifetime,
                   [self] {
                     if (self) self->scene()->Destroy(self.get());
                   },
                   true)
                   .SetLink(gameObject());
}

void Shell::EnableMagicFire() {
  // Fire that already exists is played again, so repeated calls do not stack instances on the
  // knife.
  if (magicFire) {
    magicFire->Play();
    return;
  }
  const Settings* settings = GameSettings();
  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  if (!settings || settings->BoosterOnlyHeadshotsFire.empty() || !assets || !scene()) return;
  auto made = assets->Instantiate(*scene(), settings->BoosterOnlyHeadshotsFire.path, transform());
  if (!made) {
    LogWarning("Shell \"{}\": BoosterOnlyHeadshotsFire: {}", gameObject()->name(), made.error().ToString());
    return;
  }
  SceneObject* fire = made.value();
  magicFire = fire->GetComponent<ParticleSystem>();
  ParticleSystem* inner = nullptr;
  // The template may carry a second system on its first child; it gets the same emitting shape as
  // the root's.
  if (fire->transform()->childCount() > 0)
    inner = fire->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
  // The flames rise from the knife itself, whatever its shape.
  MeshRenderer* mesh = model ? model->GetComponentInChildren<MeshRenderer>() : nullptr;
  if (!mesh) mesh = gameObject()->GetComponentInChildren<MeshRenderer>();
  // A skinned mesh is looked for only when no plain one was found. With neither, the systems keep
  // their authored shapes.
  SkinnedMeshRenderer* skinned = mesh ? nullptr : gameObject()->GetComponentInChildren<SkinnedMeshRenderer>();
  for (ParticleSystem* system : {magicFire.get(), inner}) {
    if (!system) continue;
    if (mesh) {
      system->shape.shapeType = ParticleShapeType::MeshRenderer;
      system->shape.meshRenderer = mesh;
    } else if (skinned) {
      system->shape.shapeType = ParticleShapeType::SkinnedMeshRenderer;
      system->shape.skinnedMeshRenderer = skinned;
    }
  }
  // Covers a template with no system on its root, so that the later Stop and Play calls have
  // something to act on.
  if (!magicFire) magicFire = fire->GetComponentInChildren<ParticleSystem>();
}

void Shell::OnCollisionEnter(const Collision& collision) {
  if (isCollision || !collision.gameObject) return;
  // Stored before Hit, because Pierce puts the knife at this point.
  if (collision.contactCount() > 0) conctactPoint = collision.GetContact(0).point;
  const Settings* settings = GameSettings();
  // A contact outside the hit mask leaves isCollision false, so the knife can bounce off such an
  // object and still hit something later.
  if (settings && InMask(settings->hitMask, collision.gameObject->layer())) Hit(collision.gameObject);
}

void Shell::Hit(SceneObject* target) {
  if (!target) return;
  // Set before the steps below, so that further contacts cannot deal the hit a second time.
  isCollision = true;
  calculatedPathTween.Kill();
  const int layer = target->layer();
  if (layer == GameLayers::kPlatform || layer == GameLayers::kWall) PlayClip("hit_platform");
  // Off the computed path it is a falling knife again.
  if (autoAim && rg) rg->useGravity = true;
  // Probed before Pierce moves the knife to the contact point. A wall here only arms the check:
  // the pin itself waits until the enemy has come close enough in CheckCollisionWall.
  if (nailToWalls && DetectedHitWall()) {
    if (Enemy* struck = target->GetComponentInParent<Enemy>()) {
      enemy = struck;
      hitPart = target->GetComponent<Rigidbody>();
      checkWall = true;
    }
  }
  if (magicFire) magicFire->Stop();
  const Settings* settings = GameSettings();
  // The handle shows whether the target still exists after the sticking step, before it is
  // searched for a damageable.
  Handle<SceneObject> alive = target;
  if (settings && InMask(settings->pierceMask, target->layer())) Pierce(target->transform());
  if (!alive) return;
  // Damage comes last, when the knife's own state is settled, because the reaction may change or
  // destroy the target.
  if (IDamageable* damageable = FindDamageable(target)) damageable->TakeHit(target->transform(), this);
}

void Shell::Pierce(Transform* target) {
  if (!target) return;
  // A stuck knife stays for as long as its parent does, so the countdown from the launch must not
  // remove it.
  deathTween.Kill();
  transform()->SetParent(StickingParent(*target), true);
  spin_.Kill();
  // Undoes whatever angle the spin had reached; otherwise the blade would stick at a random turn.
  if (rotateAxis) rotateAxis->SetLocalRotation(Quat::identity);
  if (trail) trail->SetActive(false);
  if (rg) {
    // Still in this physics step's callbacks: still, then gone at the end of the frame.
    rg->SetVelocity(Vec3::zero);
    rg->SetAngularVelocity(Vec3::zero);
    rg->isKinematic = true;
    scene()->Destroy(rg.get());
  }
  // A stuck knife neither pushes nor is touched (its body is gone; a lone
  // collider would join whatever body the target belongs to).
  SetColliders(false);
  // Set in world space after the parenting, so the parent's own placement does not matter.
  transform()->SetPosition(conctactPoint);
  if (model) {
    // The offset moves the model alone; the root stays exactly at the contact point.
    model->transform()->SetLocalPosition({0, 0, pierceOffset});
    model->transform()->SetLocalEulerAngles(pierceEulerOffset);
  }
  pierced_ = true;
}

bool Shell::DetectedHitWall() const {
  const PhysicsWorld* world = engine() ? PhysicsWorld::Of(*engine()) : nullptr;
  const Settings* settings = GameSettings();
  if (!world || !settings) return false;
  RaycastHit hit;
  // Tests the wall layers alone, so objects of other layers in between do not block the probe. A
  // wall met after 1.5 units counts, one at 2.5 does not.
  return world->SphereCast(transform()->position(), kWallProbeRadius, knifeDirection, hit, kWallProbeLength,
                           settings->wallMask);
}

void Shell::FixedUpdate() {
  if (checkWall) CheckCollisionWall();
}

void Shell::CheckCollisionWall() {
  // The search ends when the enemy is gone or another knife has pinned it. Otherwise it runs again
  // at each physics step, with no time limit.
  if (!enemy || enemy->isNail) {
    checkWall = false;
    return;
  }
  const PhysicsWorld* world = engine() ? PhysicsWorld::Of(*engine()) : nullptr;
  const Settings* settings = GameSettings();
  if (!world || !settings) return;
  // A wall met after 0.5 units pins a big enemy (0.65) but not another one (0.45). The cast starts
  // at the knife, which travels with the body it is stuck in.
  const float reach = enemy->enemyType == EnemyType::big ? kNailReachBig : kNailReach;
  RaycastHit hit;
  if (!world->SphereCast(transform()->position(), kWallProbeRadius, knifeDirection, hit, reach, settings->wallMask))
    return;
  checkWall = false;
  Handle<Enemy> pinned = enemy;
  // Marked before the damage, so that the enemy's reaction already finds isNail set. The damage
  // may destroy the enemy, hence the handle test after it.
  enemy->isNail = true;
  enemy->TakeDamage(3, true);
  if (!pinned) return;
  for (const Handle<Rigidbody>& segment : pinned->rgSegments)
    if (segment) segment->constraints = RigidbodyConstraints::None;
  // The movers and the AI are switched off so that nothing drives the body against the hinge that
  // will hold it.
  if (pinned->ragdollMovement) pinned->ragdollMovement->SetEnabled(false);
  if (pinned->proceduralRagdoll) pinned->proceduralRagdoll->SetEnabled(false);
  if (pinned->aiScript) pinned->aiScript->SetEnabled(false);
  if (!hitPart) return;
  auto* hinge = hitPart->gameObject()->AddComponent<HingeJoint>();
  Rigidbody* wallBody = hit.collider ? hit.collider->GetComponentInParent<Rigidbody>() : nullptr;
  if (wallBody) hinge->connectedBody = wallBody;
  // Must follow the loop above, which clears the constraints of the segments and would undo this
  // one.
  hitPart->constraints = RigidbodyConstraints::FreezeRotation;
}

// Ends the running tweens with the knife, so that no step is left to act on it.
void Shell::OnDestroy() {
  deathTween.Kill();
  spin_.Kill();
  calculatedPathTween.Kill();
}

}  // namespace kp
