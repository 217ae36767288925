/*
 * Animates a ragdoll's bones by adding small angle steps to stored Euler angles each physics step
 * and writing them to the bones. Awake records the pose twice: as running angles that keep
 * changing and as start angles that the leg and attack limits are measured from. FixedUpdate
 * applies the attack swing, then legs, hands and spine; the legs decide rightStep, which gives the
 * other two their direction. The T-pose and the trembling use tweens instead, and isTPose keeps
 * the walk from writing over them.
 */
#include "characters/RagdollMovement.h"

#include "core/User.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace kp {

namespace {

// The swing speeds are authored per physics step of 50 Hz.
constexpr float kAuthoredStepsPerSecond = 50.0f;
// The free arm's swing per second of simulation, either way.
constexpr float kFreeArmSwing = 50.0f;

// An unset bone reads as zero angles here and is skipped by Write, so a partly filled skeleton
// still moves the bones it has.
Vec3 EulerOf(const Handle<Transform>& bone) {
  const Transform* t = bone.get();
  return t ? t->localEulerAngles() : Vec3{};
}

void Write(const Handle<Transform>& bone, Vec3 euler) {
  if (Transform* t = bone.get()) t->SetLocalEulerAngles(euler);
}

}  // namespace

void RagdollMovement::LegParts::Describe(FieldList<LegParts>& f) {
  f.Field("minUpAngle", &LegParts::minUpAngle)
      .Field("maxUpAngle", &LegParts::maxUpAngle)
      .Field("minLowerAngle", &LegParts::minLowerAngle)
      .Field("maxLowerAngle", &LegParts::maxLowerAngle)
      .Field("isInvertAxis", &LegParts::isInvertAxis)
      .Field("upRightRotate", &LegParts::upRightRotate)
      .Field("lowerRightRotate", &LegParts::lowerRightRotate)
      .Field("upLeftRotate", &LegParts::upLeftRotate)
      .Field("lowerLeftRotate", &LegParts::lowerLeftRotate);
}

void RagdollMovement::HandParts::Describe(FieldList<HandParts>& f) {
  f.Field("minBatAngle", &HandParts::minBatAngle)
      .Field("maxBatAngle", &HandParts::maxBatAngle)
      .Field("minEmptyAngle", &HandParts::minEmptyAngle)
      .Field("maxEmptyAngle", &HandParts::maxEmptyAngle)
      .Field("minAttackAngle", &HandParts::minAttackAngle)
      .Field("maxAttackAngle", &HandParts::maxAttackAngle)
      .Field("isBack", &HandParts::isBack)
      .Field("batHandRotate", &HandParts::batHandRotate)
      .Field("emptyHandRotate", &HandParts::emptyHandRotate)
      .Field("emptyHandRotate2", &HandParts::emptyHandRotate2)
      .Field("attackHandRotate", &HandParts::attackHandRotate)
      .Field("attackHandStartRotation", &HandParts::attackHandStartRotation);
}

void RagdollMovement::TPoseSettings::Describe(FieldList<TPoseSettings>& f) {
  f.Field("legLocalEulerZ", &TPoseSettings::legLocalEulerZ)
      .Field("headLocalEulerZ", &TPoseSettings::headLocalEulerZ)
      .Field("rightHandLocalEuler", &TPoseSettings::rightHandLocalEuler)
      .Field("leftHandLocalEuler", &TPoseSettings::leftHandLocalEuler);
}

void RagdollMovement::Describe(FieldList<RagdollMovement>& f) {
  f.Field("head", &RagdollMovement::head)
      .Field("middleSpine", &RagdollMovement::middleSpine)
      .Field("hips", &RagdollMovement::hips)
      .Field("activeArm", &RagdollMovement::activeArm)
      .Field("activeForeArm", &RagdollMovement::activeForeArm)
      .Field("secondArm", &RagdollMovement::secondArm)
      .Field("secondForeArm", &RagdollMovement::secondForeArm)
      .Field("leftUpLeg", &RagdollMovement::leftUpLeg)
      .Field("leftLeg", &RagdollMovement::leftLeg)
      .Field("rightUpLeg", &RagdollMovement::rightUpLeg)
      .Field("rightLeg", &RagdollMovement::rightLeg)
      .Field("activeHand", &RagdollMovement::activeHand)
      .Field("minAngleSpine", &RagdollMovement::minAngleSpine)
      .Field("maxAngleSpine", &RagdollMovement::maxAngleSpine)
      .Field("spineRotate", &RagdollMovement::spineRotate)
      .Field("isMovement", &RagdollMovement::isMovement)
      .Field("isTPose", &RagdollMovement::isTPose)
      .Field("legParts", &RagdollMovement::legParts)
      .Field("handParts", &RagdollMovement::handParts)
      .Field("TposeSettings", &RagdollMovement::TposeSettings)
      .Field("speedLeg", &RagdollMovement::speedLeg)
      .Field("speedHand", &RagdollMovement::speedHand)
      .Field("speedAttack", &RagdollMovement::speedAttack)
      .Field("speedSpine", &RagdollMovement::speedSpine)
      .Field("simulationSpeed", &RagdollMovement::simulationSpeed)
      .Field("rightStep", &RagdollMovement::rightStep)
      .Field("isAttack", &RagdollMovement::isAttack)
      .Field("upRStart", &RagdollMovement::upRStart)
      .Field("upLStart", &RagdollMovement::upLStart)
      .Field("lowerRStart", &RagdollMovement::lowerRStart)
      .Field("lowerLStart", &RagdollMovement::lowerLStart)
      .Field("hAttackStart", &RagdollMovement::hAttackStart)
      .Field("hBatStart", &RagdollMovement::hBatStart)
      .Field("hEmptyStart", &RagdollMovement::hEmptyStart)
      .Field("hEmpty2Start", &RagdollMovement::hEmpty2Start);
}

void RagdollMovement::SetMovementState(bool value) {
  // The T-pose refuses both values, so isMovement keeps what it had before the pose.
  if (isTPose) {
    LogInfo("Character isTPose ! Dont change isMovement.");
    return;
  }
  isMovement = value;
}

// Sets the running angles that the swings add to. They are kept in fields and not read back from
// the bones each step, because a rotation can convert to a different but equal set of Euler
// angles, which would upset the limit tests.
void RagdollMovement::SaveCurrentRotation() {
  legParts.upLeftRotate = EulerOf(leftUpLeg);
  legParts.lowerLeftRotate = EulerOf(leftLeg);
  legParts.upRightRotate = EulerOf(rightUpLeg);
  legParts.lowerRightRotate = EulerOf(rightLeg);
  handParts.attackHandRotate = EulerOf(activeArm);
  handParts.batHandRotate = EulerOf(activeForeArm);
  handParts.emptyHandRotate = EulerOf(secondArm);
  handParts.emptyHandRotate2 = EulerOf(secondForeArm);
  handParts.attackHandStartRotation = handParts.attackHandRotate;
  spineRotate = EulerOf(middleSpine);
}

// Records the fixed centres of the swings. Calling this in mid-stride would move the leg and
// attack limits to the pose of that moment.
void RagdollMovement::GetStartRotation() {
  upLStart = EulerOf(leftUpLeg);
  lowerLStart = EulerOf(leftLeg);
  upRStart = EulerOf(rightUpLeg);
  lowerRStart = EulerOf(rightLeg);
  hAttackStart = EulerOf(activeArm);
  hBatStart = EulerOf(activeForeArm);
  hEmptyStart = EulerOf(secondArm);
  hEmpty2Start = EulerOf(secondForeArm);
}

// Readies the next swing: AttackSwing leaves isBack set once the arm has turned round, so without
// this call the outward stroke cannot start again.
void RagdollMovement::ResetAttackHand() {
  handParts.attackHandRotate = handParts.attackHandStartRotation;
  handParts.isBack = false;
}

// Scales speeds authored per 50 Hz step to the real step: at simulationSpeed 1 a step of 0.02 s
// gives 1 and a step of 0.01 s gives 0.5, so the motion per second stays the same.
float RagdollMovement::GetAnimationSpeed() const {
  return simulationSpeed * time().fixedDeltaTime() * kAuthoredStepsPerSecond;
}

void RagdollMovement::Awake() {
  SaveCurrentRotation();
  GetStartRotation();
}

void RagdollMovement::OnDisable() {
  // The trembling loops without end, so it has to be killed here and would not finish by itself.
  for (std::size_t i = 0; i < tweenCount_; ++i) tweens_[i].Kill();
  tweenCount_ = 0;
}

void RagdollMovement::FixedUpdate() {
  if (!User::instance || !User::instance->gameIsRunning) return;
  const float k = GetAnimationSpeed();
  // An attack and the walk may share a step. Both add to spineRotate, so the spine written last by
  // MoveSpine holds both turns. The attack also runs in the T-pose.
  if (isAttack) AttackSwing(k);
  if (isMovement && !isTPose) {
    MoveLegs(k);
    MoveHands(k, time().fixedDeltaTime());
    MoveSpine(k);
  }
}

// Moves one thigh forward and the other back until the leading thigh reaches its limit, which
// alone flips rightStep; the other joints just stop at their own limits. With start 0, maxUpAngle
// 30 and s 4, the leading thigh goes 0, 4, ... 28, 32, and the flip comes at 32, so a limit can be
// passed by up to one step. minUpAngle is added to the start angle, so a backward swing needs a
// negative value.
void RagdollMovement::MoveLegs(float k) {
  const float s = speedLeg * k;
  LegParts& l = legParts;
  if (rightStep) {
    if (l.upRightRotate.x <= upRStart.x + l.maxUpAngle) l.upRightRotate.x += s;
    if (l.upLeftRotate.x >= upLStart.x + l.minUpAngle) l.upLeftRotate.x -= s;
    if (l.isInvertAxis) {
      if (l.lowerRightRotate.x <= lowerRStart.x + l.maxLowerAngle) l.lowerRightRotate.x += s;
      if (l.lowerLeftRotate.x >= lowerLStart.x + l.minLowerAngle) l.lowerLeftRotate.x -= s;
    } else {
      // With isInvertAxis off the lower legs bend the other way: maxLowerAngle is subtracted from
      // the start angle, while minLowerAngle is still added.
      if (l.lowerRightRotate.x >= lowerRStart.x - l.maxLowerAngle) l.lowerRightRotate.x -= s;
      if (l.lowerLeftRotate.x <= lowerLStart.x + l.minLowerAngle) l.lowerLeftRotate.x += s;
    }
    if (l.upRightRotate.x >= upRStart.x + l.maxUpAngle) rightStep = false;
  } else {
    if (l.upLeftRotate.x <= upLStart.x + l.maxUpAngle) l.upLeftRotate.x += s;
    if (l.upRightRotate.x >= upRStart.x + l.minUpAngle) l.upRightRotate.x -= s;
    if (l.isInvertAxis) {
      if (l.lowerLeftRotate.x <= lowerLStart.x + l.maxLowerAngle) l.lowerLeftRotate.x += s;
      if (l.lowerRightRotate.x >= lowerRStart.x + l.minLowerAngle) l.lowerRightRotate.x -= s;
    } else {
      if (l.lowerLeftRotate.x >= lowerLStart.x - l.maxLowerAngle) l.lowerLeftRotate.x -= s;
      if (l.lowerRightRotate.x <= lowerRStart.x + l.minLowerAngle) l.lowerRightRotate.x += s;
    }
    if (l.upLeftRotate.x >= upLStart.x + l.maxUpAngle) rightStep = true;
  }
  Write(rightUpLeg, l.upRightRotate);
  Write(leftUpLeg, l.upLeftRotate);
  Write(rightLeg, l.lowerRightRotate);
  Write(leftLeg, l.lowerLeftRotate);
}

// The arms have no angle limits; they turn back only when rightStep flips. MoveLegs runs first, so
// a flip already counts in the same step.
void RagdollMovement::MoveHands(float k, float step) {
  HandParts& h = handParts;
  float a = 0;
  if (activeHand == ActiveHand::Right) {
    const Vec3 swing = Vec3{speedHand, speedHand, speedHand} * k;
    if (rightStep) {
      h.batHandRotate = h.batHandRotate + swing;
      a = kFreeArmSwing;
    } else {
      h.batHandRotate = h.batHandRotate - swing;
      a = -kFreeArmSwing;
    }
  } else {
    // A left-handed weapon forearm swings by whole steps, whatever the
    // simulation speed: a frozen left-handed enemy still waves its weapon.
    if (rightStep) {
      h.batHandRotate.x -= speedHand;
      a = -kFreeArmSwing;
    } else {
      h.batHandRotate.x += speedHand;
      a = kFreeArmSwing;
    }
  }
  // At simulationSpeed 1, a step of 0.02 s and a = 50, the upper arm turns by -0.35 and the
  // forearm by 0.5 degrees.
  h.emptyHandRotate.z += simulationSpeed * step * -a * 0.35f;
  h.emptyHandRotate2.x += simulationSpeed * step * a * 0.5f;
  Write(activeForeArm, h.batHandRotate);
  Write(secondArm, h.emptyHandRotate);
  Write(secondForeArm, h.emptyHandRotate2);
}

void RagdollMovement::MoveSpine(float k) {
  spineRotate.y += rightStep ? speedSpine * k : -speedSpine * k;
  Write(middleSpine, spineRotate);
}

// Draws the arm back slowly, then strikes at three times the speed. With rest 10, minAttackAngle
// 40, maxAttackAngle 20, s 2 and k 1, x falls from 10 to -32, the first value below -30; isBack is
// then set and x rises by 6 a step to 34, the first value above 30. There neither branch applies
// and the arm holds still until ResetAttackHand.
void RagdollMovement::AttackSwing(float k) {
  HandParts& h = handParts;
  const float rest = hAttackStart.x;
  const float x = h.attackHandRotate.x;
  const float s = speedAttack;
  const bool right = activeHand == ActiveHand::Right;
  if (x >= rest - h.minAttackAngle && !h.isBack) {
    h.attackHandRotate = h.attackHandRotate + (right ? Vec3{-s, -s, 0} : Vec3{-s, s, 0}) * k;
    spineRotate.y += (right ? 0.5f : -0.5f) * k;
  } else if (x <= rest + h.maxAttackAngle) {
    h.isBack = true;
    h.attackHandRotate = h.attackHandRotate + (right ? Vec3{3 * s, 3 * s, 0} : Vec3{3 * s, -3 * s, 0}) * k;
    spineRotate.y += (right ? -1.5f : 0.5f) * k;
  }
  Write(activeArm, h.attackHandRotate);
  Write(middleSpine, spineRotate);
}

void RagdollMovement::Keep(Tween tween) {
  // Slots of finished tweens are reused; the array holds one T-pose and one
  // trembling at a time, more only when they are restarted before ending.
  for (std::size_t i = 0; i < tweenCount_; ++i) {
    if (!tweens_[i].IsActive()) {
      tweens_[i] = tween;
      return;
    }
  }
  // The count grows only when every held tween is still running, and OnDisable kills exactly the
  // slots below it.
  if (tweenCount_ < tweens_.size()) {
    tweens_[tweenCount_++] = tween;
  }
}

void RagdollMovement::SetTPose(float speed) {
  // Set before the engine check, so the walk stops even when no tween can be made.
  isTPose = true;
  if (!engine()) return;
  TweenManager& tweens = engine()->tweens();
  const TPoseSettings& t = TposeSettings;
  auto rotate = [&](const Handle<Transform>& bone, Vec3 euler) {
    if (Transform* b = bone.get()) Keep(TweenLocalRotate(tweens, *b, euler, speed));
  };
  // The thighs keep their start x and y, so the pose does not depend on the stride it interrupts;
  // opposite signs on z spread the legs.
  rotate(leftUpLeg, {upLStart.x, upLStart.y, -t.legLocalEulerZ});
  rotate(rightUpLeg, {upRStart.x, upRStart.y, t.legLocalEulerZ});
  if (Transform* h = head.get()) {
    // No start angles are recorded for the head, so its present x and y are kept.
    const Vec3 e = h->localEulerAngles();
    rotate(head, {e.x, e.y, t.headLocalEulerZ});
  }
  const bool right = activeHand == ActiveHand::Right;
  rotate(activeForeArm, right ? t.rightHandLocalEuler : t.leftHandLocalEuler);
  rotate(secondForeArm, right ? t.leftHandLocalEuler : t.rightHandLocalEuler);
}

void RagdollMovement::ShakeParts(float speed, float force) {
  Transform* parts[] = {leftUpLeg.get(), rightUpLeg.get(), activeArm.get(), secondArm.get(), head.get()};
  // All five bones are checked before the first tween, so the trembling starts on all of them or
  // on none.
  for (Transform* p : parts)
    if (!p) return;
  if (!engine()) return;
  // Offsets follow the order of parts: force 2 gives the left thigh +2, the right thigh and both
  // arms -2, and the head -6. Yoyo then swings each between its present angle and that target.
  const float dz[] = {force, -force, -force, -force, -3 * force};
  TweenManager& tweens = engine()->tweens();
  for (int i = 0; i < 5; ++i) {
    Vec3 e = parts[i]->localEulerAngles();
    e.z += dz[i];
    Keep(TweenLocalRotate(tweens, *parts[i], e, speed).SetLoops(-1, LoopType::Yoyo));
  }
}

// Kills by bone and not through the kept slots, so tweenCount_ stays unchanged.
void RagdollMovement::TweensKill() {
  if (!engine()) return;
  TweenManager& tweens = engine()->tweens();
  const Handle<Transform>* bones[] = {&head, &middleSpine, &hips, &secondForeArm, &activeForeArm, &leftUpLeg, &rightUpLeg};
  for (const Handle<Transform>* bone : bones)
    if (Transform* b = bone->get()) tweens.Kill(b);
}

}  // namespace kp
