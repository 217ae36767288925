/*
 * Carries an enemy's ragdoll between standing, knocked down, getting up and dead. AI has it record
 * the standing pose, then drives movement, attacks and fall checks. Knife hits go through TakeHit
 * and TakeKnifeHit, booster hits through Condition; damage ends in TakeDamage, which makes the
 * segments limp and either kills or starts WakeUp, and BalanceRg then moves them back to the
 * recorded pose. These paths share knockDown, dead and the pose arrays, which match rgSegments
 * index by index. FixedUpdate separately watches for runaway physics and rebuilds the ragdoll from
 * that same pose.
 */
#include "characters/Enemy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "avatar/Fighter.h"
#include "avatar/Shell.h"
#include "characters/AI.h"
#include "characters/Condition.h"
#include "characters/ProceduralRagdoll.h"
#include "characters/RagdollMovement.h"
#include "core/GameLayers.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "platform/assets/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/routine/Waits.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"
#include "platform/services/Haptics.h"
#include "services/GameServices.h"

namespace kp {

namespace {

// Knocked down: limp segments with little drag.
constexpr float kLyingDrag = 0.2f;
// Seconds in the standing pose's return (BalanceRg).
constexpr float kStandUpTurn = 0.3f;
// Reach of the pelvis probe for the floor (GetGroundPosition).
constexpr float kFloorProbe = 10.0f;
// Seconds a hit effect is kept: its particles are gone by then.
constexpr float kHitEffectLife = 1.5f;

// Null while no User exists; callers test for it and fall back or skip their work.
const Settings* GameSettings() { return User::instance ? &User::instance->settings : nullptr; }

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Haptic(const Engine* engine, bool medium) {
  GameServices* services = engine ? GameServices::Of(*engine) : nullptr;
  if (!services) return;
  if (medium) services->haptics().Medium();
  else services->haptics().Light();
}

}  // namespace

void Enemy::EnemyMaterials::Describe(FieldList<EnemyMaterials>& f) {
  f.Field("defaultFace", &EnemyMaterials::defaultFace)
      .Field("knockFace", &EnemyMaterials::knockFace)
      .Field("deadFace", &EnemyMaterials::deadFace)
      .Field("onDeadChangeMaterial", &EnemyMaterials::onDeadChangeMaterial)
      .Field("dead", &EnemyMaterials::dead);
}

void Enemy::Describe(FieldList<Enemy>& f) {
  f.Inherit<Player>()
      .Field("enemyType", &Enemy::enemyType)
      .Field("mesh", &Enemy::mesh)
      .Field("face", &Enemy::face)
      .Field("checkGround", &Enemy::checkGround)
      .Field("skelet", &Enemy::skelet)
      .Field("pelvis", &Enemy::pelvis)
      .Field("weapon", &Enemy::weapon)
      .Field("rgSegments", &Enemy::rgSegments)
      .Field("enemyMaterials", &Enemy::enemyMaterials)
      .Field("condition", &Enemy::condition)
      .Field("proceduralRagdoll", &Enemy::proceduralRagdoll)
      .Field("ragdollMovement", &Enemy::ragdollMovement)
      .Field("aiScript", &Enemy::aiScript)
      .Field("HP", &Enemy::HP)
      .Alias("hp")
      .Field("drag", &Enemy::drag)
      .Field("failEnemy", &Enemy::failEnemy);
}

// Names the first reference found unset, in the order tested; an empty result means the enemy can
// be driven.
std::string Enemy::MissingReference(const Enemy& enemy) {
  if (!enemy.pelvis) return "pelvis";
  if (!enemy.checkGround) return "checkGround";
  if (enemy.rgSegments.empty()) return "rgSegments";
  return {};
}

void Enemy::Awake() {
  if (!aiScript) aiScript = GetComponent<AI>();
  // A bare Enemy added in code has no AI: nothing drives its ragdoll, so it
  // needs none. An enemy that acts must have one.
  if (!aiScript) return;
  const std::string missing = MissingReference(*this);
  if (missing.empty()) return;
  // Nothing records which template built an object; its root keeps the template's name.
  LogError("Enemy template \"{}\": required field \"{}\" is not set; the enemy is taken out of play",
           gameObject()->name(), missing);
  // The stage's level counted its enemies before they woke.
  if (Level* level = Level::instance.get()) {
    // Looked up before RemoveEnemyData changes the level's records: the total is lowered just for
    // an enemy the level had listed, and not below zero.
    const bool listed = std::any_of(level->allEnemies.begin(), level->allEnemies.end(),
                                    [this](const Handle<Enemy>& e) { return e.get() == this; });
    level->RemoveEnemyData(this);
    if (listed && level->stageType == Level::StageType::DefaultStage && level->totalEnemiesCount > 0)
      --level->totalEnemiesCount;
  }
  // Set at once, so that a hit arriving before the object is gone can't run Dead and count a kill
  // for an enemy already taken off the level.
  dead = true;
  scene()->Destroy(gameObject());
}

void Enemy::FixedUpdate() { RescueBlownUpRagdoll(); }

void Enemy::OnDestroy() {
  // The standing-pose tweens of BalanceRg move the segments' transforms.
  if (engine())
    for (const Handle<Rigidbody>& segment : rgSegments)
      if (segment) engine()->tweens().Kill(segment->transform());
}

void Enemy::AddWaypoint(SceneObject* waypoint) {
  if (!waypoint) return;
  // A stop is kept once, so Dead asks it to drop the enemy's collider a single time.
  const bool known = std::any_of(waypoints.begin(), waypoints.end(),
                                 [waypoint](const Handle<SceneObject>& w) { return w.get() == waypoint; });
  if (!known) waypoints.emplace_back(waypoint);
}

// Falls back to the enemy's own object, so callers can use the result without a null test even on
// an enemy with no pelvis set.
SceneObject* Enemy::pelvisObject() const { return pelvis ? pelvis.get() : gameObject(); }

Rigidbody* Enemy::pelvisBody() const { return pelvis ? pelvis->GetComponent<Rigidbody>() : nullptr; }

// --- Set-up ---

void Enemy::StartRgSettings() {
  rgRotateValue.clear();
  for (const Handle<Rigidbody>& segment : rgSegments) {
    if (!segment) {
      // An empty slot still gets an entry, which keeps the indices of rgRotateValue and rgSegments
      // aligned.
      rgRotateValue.push_back(Quat::identity);
      continue;
    }
    // Only rotation is frozen: the segments can still be moved by forces, but they don't topple.
    segment->constraints = RigidbodyConstraints::FreezeRotation;
    segment->drag = static_cast<float>(drag);
    segment->collisionDetectionMode = CollisionDetectionMode::Continuous;
    rgRotateValue.push_back(segment->transform()->rotation());
  }
  // The standing pose around the pelvis, to stand up into after a fall.
  standOffsets_.clear();
  const Transform* hip = pelvis ? pelvis->transform() : nullptr;
  if (!hip) return;
  // Offsets are stored in the pelvis's own space, so the pose can be rebuilt at another place.
  // With an unrotated pelvis at height 1.0, a segment straight above it at 1.6 stores (0, 0.6, 0).
  const Quat toHip = Quat::Inverse(hip->rotation());
  for (const Handle<Rigidbody>& segment : rgSegments)
    standOffsets_.push_back(segment ? toHip * (segment->transform()->position() - hip->position()) : Vec3::zero);
  // Height of the pelvis over the enemy's own origin: pelvis at 3.9 and origin at 3.0 give 0.9.
  // StandingHipOver adds it to the ground height.
  standHipHeight_ = hip->position().y - transform()->position().y;
}

void Enemy::StartSpeedSettings() {
  const Settings* settings = GameSettings();
  if (!settings) return;
  speedRgMove = settings->speedRgEnemy;
  currentSpeed = settings->speedRgEnemy;
  speedEnemyMove = settings->speedEnemyMove;
}

void Enemy::GetGroundPosition() {
  const PhysicsWorld* world = engine() ? PhysicsWorld::Of(*engine()) : nullptr;
  if (!world) return;
  const LayerMask floor = engine()->layers().GetMask({GameLayers::kFloorName});
  RaycastHit hit;
  // A miss within 10 units leaves highMainFloor as it was. AI::Behaviour measures the fatal drop
  // from this height.
  if (world->Raycast(pelvisObject()->transform()->position(), Vec3::down, hit, kFloorProbe, floor))
    highMainFloor = hit.point.y;
}

// --- Damage ---

void Enemy::TakeHit(Transform* targetHit, Shell* shell) {
  // Without a knife (a scripted hit) the hit flies from the avatar at the part.
  Vec3 direction = transform()->forward() * -1.0f;
  // The direction is chosen in order: the knife's own, then avatar to part, then the enemy's
  // backward. The threshold is a squared length, so vectors shorter than 0.001 are passed over as
  // having no usable direction.
  if (shell && shell->knifeDirection.sqrMagnitude() > 1e-6f) {
    direction = shell->knifeDirection;
  } else if (targetHit && User::instance && User::instance->fighter) {
    const Vec3 d = targetHit->position() - User::instance->fighter->transform()->position();
    if (d.sqrMagnitude() > 1e-6f) direction = d.normalized();
  }
  // Damage is applied before the effect is shown, so a killing hit already finds dead set and gets
  // the effect for a dead enemy.
  TakeKnifeHit(targetHit, direction, shell && shell->autoAim);
  // A scripted hit has no knife: its effect shows on the part.
  if (shell) ShowHitEffect(shell->transform()->position());
  else if (targetHit) ShowHitEffect(targetHit->position());
  // Height is dropped from the throw: direction (0, 0.6, 0.8) adds a velocity of (0, 0, 24).
  if (shell && shell->checkWall && targetHit) {
    // About to be nailed to a wall: the pelvis is thrown at it.
    if (Rigidbody* hip = pelvisBody())
      hip->AddForce(Vec3(direction.x, 0, direction.z) * 30.0f, ForceMode::VelocityChange);
  }
}

void Enemy::TakeKnifeHit(Transform* targetHit, Vec3 knifeDirection, bool autoAim) {
  // TODO(audio): "hit_enemy_1".."hit_enemy_5" at random while alive, once clips play by key.
  const int layer = targetHit ? targetHit->gameObject()->layer() : -1;
  const Settings* settings = GameSettings();
  const Settings::EnemyForce forces = settings ? settings->enemyForce : Settings::EnemyForce{};
  // A hit on an unlisted layer, or with no part given, still costs 1 HP but pushes nothing.
  float up = 0, force = 0, damage = 1;
  // Remembered so that a head hit on a corpse doesn't slow time again.
  const bool wasDead = dead;
  switch (layer) {
    case GameLayers::kEnemyHead:
      up = forces.headForceUp;
      force = forces.headForce;
      damage = 4;
      // A hand-aimed head hit slows time whether or not it kills. Auto-aimed hits get the same
      // slowdown further down, when they kill, so one hit can't ask for it twice.
      if (!autoAim && !wasDead && User::instance) User::instance->ChangeTimeScale(0.1f, 0.5f, true, 0);
      break;
    case GameLayers::kEnemyBody:
      up = forces.bodyForceUp;
      force = forces.bodyForce;
      break;
    case GameLayers::kEnemyPart:
      force = forces.otherBodyForce;
      break;
    default:
      break;
  }
  // Must come before the push: TakeDamage releases the frozen rotations and lowers the drag,
  // without which the impulse would meet a stiff body.
  const bool killed = TakeDamage(damage, false);
  if (killed && autoAim && User::instance) User::instance->ChangeTimeScale(0.1f, 0.5f, true, 0);
  Rigidbody* hitBody = targetHit ? targetHit->gameObject()->GetComponent<Rigidbody>() : nullptr;
  // The knife's own height is replaced by `up`, then everything is scaled by the force. With
  // direction (0, 0, 1), up 0.3 and force 10 the part gains (0, 3, 10). As a velocity change it
  // doesn't depend on the part's mass.
  if (hitBody) hitBody->AddForce(Vec3(knifeDirection.x, up, knifeDirection.z) * force, ForceMode::VelocityChange);
}

void Enemy::ShowHitEffect(Vec3 at) {
  const Settings* settings = GameSettings();
  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  if (!settings || !assets) return;
  // Three entries are required because index 2 is used for dead enemies. The warning flag is
  // shared with the failed load below, so an enemy logs at most one of the two.
  if (settings->hitParticles.size() < 3) {
    if (!warnedHitEffect_)
      LogWarning("Enemy \"{}\": settings hitParticles names {} effects, 3 are needed; hits show none",
                 gameObject()->name(), settings->hitParticles.size());
    warnedHitEffect_ = true;
    return;
  }
  const size_t index = dead ? 2 : static_cast<size_t>(random().Range(0, 2));
  lastHitEffect = settings->hitParticles[index].path;
  // Cleared first, so that an empty path or a failed load doesn't leave the handle on the previous
  // hit's effect.
  lastHitEffectObject.Reset();
  if (lastHitEffect.empty()) return;
  auto made = assets->Instantiate(*scene(), lastHitEffect, at, Quat::identity);
  if (made) {
    lastHitEffectObject = made.value();
    scene()->Destroy(made.value(), kHitEffectLife);
    return;
  }
  if (!warnedHitEffect_)
    LogWarning("Enemy \"{}\": hitParticles[{}]: {}", gameObject()->name(), index, made.error().ToString());
  warnedHitEffect_ = true;
}

void Enemy::TakeHitBuster(Transform* /*targetHit*/, SceneObject* shellObj, IShell* shell) {
  // Without a Condition component a booster hit has no effect at all, damage included, since the
  // blast's damage is dealt there.
  if (!shell || !condition) return;
  switch (shell->shellKind()) {
    case ShellKind::FreezeShell:
      condition->Freeze(this);
      break;
    case ShellKind::LightingShell:
      condition->Shocked(this);
      break;
    case ShellKind::DynamiteShell:
    case ShellKind::BazukaShell:
      condition->Dynamite(this, shellObj);
      break;
    case ShellKind::ThanosShell:
      condition->Thanos(this);
      break;
    default:
      break;
  }
}

// Knocks the enemy down, then takes HP. Returns true just for the hit that kills, which
// TakeKnifeHit uses to time its slow motion; hits on an enemy already dead return false or run no
// second death.
bool Enemy::TakeDamage(float damage, bool oneShot) {
  // Rotations are saved on the hit that fells a standing enemy. A further hit while it lies must
  // not save them, or the limp pose would become the one it stands up into.
  if (!knockDown) {
    rgRotateValue.resize(rgSegments.size(), Quat::identity);
    for (size_t i = 0; i < rgSegments.size(); ++i) {
      if (!rgSegments[i]) continue;
      rgRotateValue[i] = rgSegments[i]->transform()->rotation();
      if (engine()) engine()->tweens().Kill(rgSegments[i]->transform());
    }
  }
  knockDown = true;
  // Cancels a pending wake-up and a pending KillPlayer, so a new hit restarts the recovery from
  // the beginning and a timely hit saves the avatar.
  StopAllRoutines();
  WakingUpCoroutine = {};
  attackCoroutine = {};
  SetSegmentsStanding(false);
  // The cancelled KillPlayer can no longer clear the attack flags itself; left set, isAttacking
  // would block later attacks.
  StopAttack();
  if (ragdollMovement) ragdollMovement->SetMovementState(false);
  if (proceduralRagdoll) proceduralRagdoll->balance = false;

  // oneShot ignores the amount. Otherwise HP may go below zero: 3 HP and a head hit of 4 leave -1,
  // which kills.
  HP = oneShot ? 0 : HP - damage;
  if (face) {
    // Leaves before the knocked-out face could replace the dead one.
    if (dead) return false;
    ShowFace(enemyMaterials.knockFace);
  }
  if (HP <= 0) {
    if (dead) return false;
    Haptic(engine(), true);
    Dead();
    return true;
  }
  Haptic(engine(), false);
  WakingUpCoroutine = StartRoutine(WakeUp(1.3f));
  return false;
}

void Enemy::Dead() {
  // Makes death happen once: the kill count and the level's records below must not be touched
  // twice.
  if (dead) return;
  // Turning gravity off lets the limp body drift instead of dropping on this location.
  if (Level::instance && Level::instance->locationType == Settings::LocationType::Moon) SetRgGravityState(false);
  dead = true;
  isAttacking = false;
  if (ragdollMovement) {
    ragdollMovement->isAttack = false;
    ragdollMovement->SetEnabled(false);
  }
  if (proceduralRagdoll) proceduralRagdoll->SetEnabled(false);

  if (face) {
    ShowFace(enemyMaterials.deadFace);
    // Tinted after the swap, so the grey goes to the dead face and not to the material just
    // replaced.
    face->material()->SetColor(Color(0.5f, 0.5f, 0.5f, 1));
  }
  if (mesh) {
    const bool shocked = condition && condition->typeCondition == Condition::TypeCondition::Shocked;
    // The dead material needs both its flag and a material, and is withheld from a shocked enemy.
    // Other cases keep the current material and raise its grayscale value.
    if (enemyMaterials.onDeadChangeMaterial && enemyMaterials.dead && !shocked)
      mesh->SetSharedMaterial(enemyMaterials.dead);
    else mesh->material()->SetFloat("_Grayscale", 3);
  }

  // The collider the stops gathered is the one on the enemy's own object.
  Collider* mainCollider = GetComponent<Collider>();
  for (const Handle<SceneObject>& stop : waypoints) {
    if (!stop) continue;
    if (auto* waypoint = stop->GetComponent<Waypoint>()) waypoint->RemoveFromWaypoint(mainCollider);
  }
  if (Level::instance) {
    // A kill counts just in a default stage, while the enemy is taken off the level's records
    // whatever the stage.
    if (Level::instance->stageType == Level::StageType::DefaultStage) Level::instance->CountEnemyKill();
    Level::instance->RemoveEnemyData(this);
  }
  StopAllRoutines();
}

void Enemy::ShowFace(const std::shared_ptr<Material>& material) {
  // A face material that isn't set leaves the current face showing.
  if (face && material) face->SetSharedMaterial(material);
}

// Switches between frozen and limp. Drag is lowered here when going limp but not restored when
// standing, because WakeUp restores it earlier. Waking the bodies makes sleeping ones react to the
// change.
void Enemy::SetSegmentsStanding(bool standing) {
  for (const Handle<Rigidbody>& segment : rgSegments) {
    if (!segment) continue;
    segment->constraints = standing ? RigidbodyConstraints::FreezeRotation : RigidbodyConstraints::None;
    if (!standing) segment->drag = kLyingDrag;
    segment->WakeUp();
  }
}

// Recovery after a hit that didn't kill. With the 1.3 passed by TakeDamage and ground found at
// once, the waits here and in BalanceRg add up to 0.8 + 1.3 + 1.0 + 0.3 + 0.4 = 3.8 seconds before
// the enemy acts again; time in the air comes on top.
Routine Enemy::WakeUp(float time) {
  // Without this delay the ground check could pass right at the hit, before the blow has lifted
  // the body.
  co_await WaitForSeconds(0.8f);
  WaitUntil grounded([this] { return CheckGround(); });
  co_await grounded;
  co_await WaitForSeconds(time);
  for (const Handle<Rigidbody>& segment : rgSegments)
    if (segment) segment->drag = static_cast<float>(drag);
  if (proceduralRagdoll) proceduralRagdoll->balance = true;
  // AI::Behaviour kills a grounded enemy that still has this flag, so it is cleared before the
  // enemy is up.
  if (condition) condition->isFly = false;
  ShowFace(enemyMaterials.defaultFace);
  co_await WaitForSeconds(1.0f);
  StartRoutine(BalanceRg());
}

// Finds where the pelvis belongs when standing over the spot where the body lies. A ray from half
// a unit above reaches 3 units down; lying at (2, 0.2, 5) over ground at 0 with a standing height
// of 0.9 gives (2, 0.9, 5). If the ray finds nothing, the root body's height serves as ground, and
// without a root body the lying height is returned unchanged.
Vec3 Enemy::StandingHipOver(Vec3 lying) const {
  float ground = rg ? rg->position().y : lying.y - standHipHeight_;
  const PhysicsWorld* world = engine() ? PhysicsWorld::Of(*engine()) : nullptr;
  const Settings* settings = GameSettings();
  RaycastHit hit;
  if (world && settings && world->Raycast(lying + Vec3::up * 0.5f, Vec3::down, hit, 3.0f, settings->groundMask))
    ground = hit.point.y;
  return {lying.x, ground + standHipHeight_, lying.z};
}

Routine Enemy::BalanceRg() {
  if (dead) co_return;
  co_await WaitForSeconds(0.3f);
  // Up again: every segment goes back to its standing place around the
  // pelvis, which stands over the ground where it lies, and its standing
  // rotation, frozen there.
  SetSegmentsStanding(true);
  Rigidbody* hip = pelvisBody();
  // The pose arrays are filled by StartRgSettings. If their lengths don't match rgSegments the
  // move is skipped, yet the enemy still leaves the knocked-down state below.
  if (hip && standOffsets_.size() == rgSegments.size() && rgRotateValue.size() == rgSegments.size()) {
    const Vec3 hipTarget = StandingHipOver(hip->position());
    // One segment's start and end, copied into the tween so that it doesn't depend on this
    // routine's locals. The handle lets a body destroyed midway be skipped.
    struct Pose {
      Handle<Rigidbody> body;
      Vec3 fromPosition, toPosition;
      Quat fromRotation, toRotation;
    };
    std::vector<Pose> poses;
    for (size_t i = 0; i < rgSegments.size(); ++i) {
      Rigidbody* body = rgSegments[i].get();
      if (!body) continue;
      // Offsets were stored in the pelvis's space and are turned back with the first rotation, so
      // rgSegments must begin with the pelvis for the pose to fit together.
      poses.push_back({body, body->position(), hipTarget + rgRotateValue[0] * standOffsets_[i], body->rotation(),
                       rgRotateValue[i]});
    }
    if (engine())
      TweenValue(engine()->tweens(), 0, 1, kStandUpTurn,
                 [poses](float t) {
                   for (const Pose& pose : poses) {
                     if (!pose.body) continue;
                     pose.body->SetPosition(Vec3::Lerp(pose.fromPosition, pose.toPosition, t));
                     pose.body->SetRotation(Quat::Slerp(pose.fromRotation, pose.toRotation, t));
                     // Speeds are cleared on each tween update; otherwise gravity and the joints
                     // would build up velocity that fights the move and is let loose when it ends.
                     pose.body->SetVelocity(Vec3::zero);
                     pose.body->SetAngularVelocity(Vec3::zero);
                   }
                 })
          .SetEase(Ease::Linear)
          .SetLink(gameObject());
  }
  // Waits 0.1 seconds longer than the tween, so AI doesn't start pushing a body still being
  // placed.
  co_await WaitForSeconds(kStandUpTurn + 0.1f);
  // The root body is brought under the pelvis at its own height. Left where the enemy was hit, it
  // would make MovementRg drag the pelvis back there.
  if (Rigidbody* root = rg.get(); root && pelvis) {
    const Vec3 at = pelvis->transform()->position();
    root->MovePosition({at.x, root->position().y, at.z});
  }
  // Cleared last, because this flag is what holds back walking, attacking and fall counting during
  // the recovery.
  knockDown = false;
}

// --- Attack ---

void Enemy::Attack() {
  // AI calls this on each step within reach; isAttacking lets a single strike run at a time.
  if (isAttacking || knockDown || Cutscene) return;
  isAttacking = true;
  if (ragdollMovement) ragdollMovement->isAttack = true;
  if (Rigidbody* hip = pelvisBody()) hip->SetVelocity(Vec3::zero);
  attackCoroutine = StartRoutine(KillPlayer(0.75f));
}

// The strike lands after the delay without measuring the distance again, so stepping away doesn't
// avoid it. A hit on the enemy does, since TakeDamage stops this routine, and so does a cutscene
// that began meanwhile.
Routine Enemy::KillPlayer(float delay) {
  co_await WaitForSeconds(delay);
  if (!Cutscene && User::instance && User::instance->fighter) User::instance->fighter->GetKilled();
  StopAttack();
}

void Enemy::StopAttack() {
  isAttacking = false;
  if (!ragdollMovement) return;
  ragdollMovement->isAttack = false;
  ragdollMovement->ResetAttackHand();
}

// --- Movement ---

void Enemy::StopMove() {
  moveDirection = Vec3::zero;
  if (ragdollMovement) ragdollMovement->SetMovementState(false);
}

void Enemy::LookToTargetRotation(SceneObject* target) {
  if (!target) return;
  const Vec3 from = pelvisObject()->transform()->position();
  const Vec3 d = (target->transform()->position() - from).normalized();
  // Set even if there is no root body to turn. The height is dropped after normalizing, so this
  // vector is shorter than 1 when the target is higher or lower than the pelvis.
  moveDirection = Vec3(d.x, 0, d.z);
  // The whole standing ragdoll turns with the root body toward the target.
  Rigidbody* root = rg.get();
  if (!root) return;
  const Vec3 flat(d.x, 0, d.z);
  // A target straight above or below gives no heading, and LookRotation needs a direction that
  // isn't zero.
  if (flat.sqrMagnitude() < 1e-6f) return;
  Quat rate = Quat(0, 0, 0, 0);
  const Quat look = Quat::LookRotation(flat, Vec3::up);
  root->MoveRotation(Utilities::QuaternionSmoothDamp(root->rotation(), look, rate, 0.1f, time().deltaTime()));
}

void Enemy::MovementRg() {
  Rigidbody* hip = pelvisBody();
  Rigidbody* root = rg.get();
  if (!hip || !root) return;
  // The pelvis is drawn toward the root body, which leads. Height is removed after scaling, so a
  // root far below pulls less: an offset of (0, -3, 4) at speed 10 gives (0, 0, 8).
  Vec3 pull = (root->position() - hip->position()).normalized() * speedEnemyMove;
  pull.y = 0;
  hip->AddForce(pull, ForceMode::Force);
}

void Enemy::Gravity() {
  if (knockDown || dead) return;
  // Adds 2 units per second downward on each call, whatever the mass. AI repeats it before the run
  // starts, pressing the ragdoll onto the ground.
  if (Rigidbody* hip = pelvisBody()) hip->AddForce({0, -2, 0}, ForceMode::VelocityChange);
}

void Enemy::Falling() {
  if (knockDown || CheckGround()) return;
  // An ordinary force, unlike the one in Gravity, so its effect depends on the pelvis's mass and
  // the step length.
  if (Rigidbody* hip = pelvisBody()) hip->AddForce({0, -600, 0}, ForceMode::Force);
}

bool Enemy::CheckGround() const {
  const PhysicsWorld* world = engine() ? PhysicsWorld::Of(*engine()) : nullptr;
  const Settings* settings = GameSettings();
  // Without physics or settings the enemy counts as grounded, so it neither gets pushed down nor
  // takes fall damage.
  if (!world || !settings) return true;
  const SceneObject* origin = checkGround ? checkGround.get() : pelvisObject();
  const Vec3 from = origin->transform()->position();
  const int64_t frame = engine()->time().frameCount();
  const int64_t step = engine()->simulatedSteps();
  GroundCheck& last = lastGroundCheck_;
  // Several methods ask this within one step, so the answer is reused while frame, physics step
  // and origin are all the same. The step is compared because one frame may hold several, and the
  // position because a moved origin needs a new ray.
  if (last.frame == frame && last.step == step && last.origin == from) return last.grounded;
  // Any hit counts, so the nearest one answers as well as all of them.
  RaycastHit hit;
  last = {frame, step, from, world->Raycast(from, Vec3::down, hit, settings->rangeCheckGround, settings->groundMask)};
  return last.grounded;
}

void Enemy::CountTimeFalling(float time) {
  if (CheckGround()) {
    timerTakeDamage = 0;
    return;
  }
  timerTakeDamage += this->time().deltaTime();
  // Reaching the limit costs 1 HP and starts the count again. TakeDamage also knocks the enemy
  // down, after which AI::Update stops counting until it is up.
  if (timerTakeDamage >= time) {
    timerTakeDamage = 0;
    TakeDamage(1, false);
  }
}

bool Enemy::CheckToDestroy() {
  const float hipZ = pelvisObject()->transform()->position().z;
  const float hipY = pelvisObject()->transform()->position().y;
  const Fighter* avatar = User::instance ? User::instance->fighter.get() : nullptr;
  // Corpses are removed once the avatar is more than 10 units ahead along z: with the avatar at
  // 50, a pelvis at 39 goes and one at 41 stays. Below a height of -20 the enemy is removed
  // whether dead or alive.
  const bool leftBehind = dead && avatar && hipZ < avatar->transform()->position().z - 10;
  if (!leftBehind && hipY >= -20) return false;
  scene()->Destroy(gameObject());
  return true;
}

float Enemy::DistanceToPlayer() const {
  const Fighter* avatar = User::instance ? User::instance->fighter.get() : nullptr;
  // Infinity makes a missing avatar fail any "within reach" test.
  if (!avatar) return std::numeric_limits<float>::infinity();
  return Vec3::Distance(avatar->transform()->position(), pelvisObject()->transform()->position());
}

// Detects a ragdoll whose numbers ran away and rebuilds it, returning true when it did. The order
// matters: bodies are placed and remade first, joints afterwards, so that a joint starts from two
// bodies already in the restored pose.
bool Enemy::RescueBlownUpRagdoll() {
  const Rigidbody* blown = nullptr;
  for (const Handle<Rigidbody>& segment : rgSegments) {
    if (!segment) continue;
    const Vec3 v = segment->velocity();
    // Comparing squares avoids a root. The finite tests are needed as well, because a NaN speed
    // would compare as not greater and slip through.
    if (!Finite(segment->position()) || !Finite(v) || !Finite(segment->angularVelocity()) ||
        v.sqrMagnitude() > kMaxSegmentSpeed * kMaxSegmentSpeed) {
      blown = segment.get();
      break;
    }
  }
  Rigidbody* hip = pelvisBody();
  if (!blown) {
    // Stops one past the limit: high enough to allow the next warning, without growing forever.
    if (stepsSinceRescue_ <= kRescueQuietSteps) ++stepsSinceRescue_;
    if (hip) {
      // Updated just in steps where no segment was bad, so the rescue has a trustworthy place to
      // return to.
      lastSanePelvis_ = hip->position();
      hasSanePelvis_ = true;
    }
    return false;
  }
  // The joints may carry the bad numbers into the next steps or two: one
  // warning for the whole rescue.
  const int step = stepsSinceRescue_;
  stepsSinceRescue_ = 0;
  if (step > kRescueQuietSteps)
    LogWarning("Enemy \"{}\": its ragdoll blew up (segment \"{}\"); put back at rest in its standing pose",
               gameObject()->name(), blown->gameObject()->name());
  const Vec3 feet = transform()->position();
  // Before a good step has been seen, the place is worked out from the enemy's origin plus the
  // standing height. A knocked-down enemy is set over the ground where it lay instead, since its
  // last pelvis position may be too low for the upright pose.
  Vec3 hipAt = hasSanePelvis_ ? lastSanePelvis_ : feet + Vec3::up * standHipHeight_;
  if (knockDown && hasSanePelvis_) hipAt = StandingHipOver(lastSanePelvis_);
  const Quat hipRotation = !rgRotateValue.empty() ? rgRotateValue[0] : transform()->rotation();
  const bool posed = standOffsets_.size() == rgSegments.size() && rgRotateValue.size() == rgSegments.size();
  for (size_t i = 0; i < rgSegments.size(); ++i) {
    Rigidbody* body = rgSegments[i].get();
    if (!body) continue;
    if (engine()) engine()->tweens().Kill(body->transform());
    Vec3 at = body->position();
    Quat rotation = body->rotation();
    if (posed) {
      at = hipAt + hipRotation * standOffsets_[i];
      // Without a complete pose, segments with usable numbers stay where they are and just the
      // broken ones are gathered at the pelvis.
      rotation = rgRotateValue[i];
    } else if (!Finite(at) || !std::isfinite(rotation.w)) {
      at = hipAt;
      rotation = transform()->rotation();
    }
    // Parents come first in rgSegments: each child is placed under a sane parent.
    body->transform()->SetPositionAndRotation(at, rotation);
    // Made anew from its transform: the physics may have switched a body with
    // a bad box out of the simulation for good.
    body->SetEnabled(false);
    body->SetEnabled(true);
    // Cleared after the body is enabled again, so the remade body starts at rest.
    body->SetVelocity(Vec3::zero);
    body->SetAngularVelocity(Vec3::zero);
  }
  // A joint keeps what it solved last, bad numbers included: each is made
  // anew, resting in this pose.
  for (const Handle<Rigidbody>& segment : rgSegments) {
    if (!segment) continue;
    for (Joint* joint : segment->gameObject()->GetComponents<Joint>()) {
      // A joint that was already off stays off; cycling it would switch it on.
      if (!joint->enabled()) continue;
      joint->SetEnabled(false);
      joint->SetEnabled(true);
    }
  }
  return true;
}

void Enemy::SetLayerRgSegments(int layer) {
  for (const Handle<Rigidbody>& segment : rgSegments)
    if (segment) segment->gameObject()->SetLayer(layer);
}

void Enemy::SetRgGravityState(bool state) {
  // Affects the segments' own gravity alone; the pushes from Gravity and Falling are separate
  // forces on the pelvis.
  for (const Handle<Rigidbody>& segment : rgSegments)
    if (segment) segment->useGravity = state;
}

}  // namespace kp
