#pragma once

#include <array>
#include <cstdint>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace kp {

class Transform;

// Walks and swings an enemy's ragdoll without animation clips: each physics
// step it writes local Euler angles (degrees) to the bones. The bones' bodies
// are dynamic with rotation frozen while the enemy stands, so a rotation
// written here is the pose the ragdoll shows. Also snaps into a stiff T-pose
// and trembles, both by tweens.
class RagdollMovement : public Component {
 public:
  enum class ActiveHand : std::int32_t { Right = 0, Left = 1 };
  friend constexpr std::array<EnumName<ActiveHand>, 2> EnumNames(ActiveHand) {
    return {{{"Right", ActiveHand::Right}, {"Left", ActiveHand::Left}}};
  }

  struct LegParts {
    float minUpAngle = -35;
    float maxUpAngle = 30;
    float minLowerAngle = 0;
    float maxLowerAngle = 15;
    bool isInvertAxis = true;
    // Working angles.
    Vec3 upRightRotate;
    Vec3 lowerRightRotate;
    Vec3 upLeftRotate;
    Vec3 lowerLeftRotate;
    static void Describe(FieldList<LegParts>& f);
  };

  struct HandParts {
    // Authored but not applied: the hands reverse with the legs' step.
    float minBatAngle = -15;
    float maxBatAngle = 15;
    float minEmptyAngle = -15;
    float maxEmptyAngle = 15;
    // The attack swing: down this far below the rest angle, back this far past it.
    float minAttackAngle = 55;
    float maxAttackAngle = 25;
    bool isBack = false;  // the attack is on its way back
    // Working angles.
    Vec3 batHandRotate;      // activeForeArm
    Vec3 emptyHandRotate;    // secondArm
    Vec3 emptyHandRotate2;   // secondForeArm
    Vec3 attackHandRotate;   // activeArm
    Vec3 attackHandStartRotation;
    static void Describe(FieldList<HandParts>& f);
  };

  struct TPoseSettings {
    float legLocalEulerZ = 21;
    float headLocalEulerZ = -22;
    Vec3 rightHandLocalEuler{10, -67, 16};
    Vec3 leftHandLocalEuler{19, 6.7f, -16};
    static void Describe(FieldList<TPoseSettings>& f);
  };

  // --- Bones (authored). ---
  Handle<Transform> head;
  Handle<Transform> middleSpine;
  Handle<Transform> hips;
  Handle<Transform> activeArm;  // upper arm holding the weapon
  Handle<Transform> activeForeArm;
  Handle<Transform> secondArm;  // the free upper arm
  Handle<Transform> secondForeArm;
  Handle<Transform> leftUpLeg;
  Handle<Transform> leftLeg;  // lower leg
  Handle<Transform> rightUpLeg;
  Handle<Transform> rightLeg;

  // --- Authored. ---
  ActiveHand activeHand = ActiveHand::Right;
  float minAngleSpine = -3;  // reserved, not applied
  float maxAngleSpine = 3;
  LegParts legParts;
  HandParts handParts;
  TPoseSettings TposeSettings;
  float speedLeg = 1.6f;     // degrees per step at simulationSpeed 1 and a 50 Hz step
  float speedHand = 0.4f;
  float speedAttack = 2.5f;
  float speedSpine = 0.2f;
  float simulationSpeed = 1;  // 0 freezes the swings

  // --- Run time. ---
  Vec3 spineRotate;  // working angles of middleSpine
  bool isMovement = false;
  bool isTPose = false;
  bool rightStep = true;
  bool isAttack = false;
  // Rest angles, recorded on creation.
  Vec3 upRStart, upLStart, lowerRStart, lowerLStart;
  Vec3 hAttackStart;
  Vec3 hBatStart, hEmptyStart, hEmpty2Start;  // recorded, not used

  bool MovementState() const { return isMovement; }
  // Ignored, with a log line, while the T-pose holds.
  void SetMovementState(bool value);

  // Working angles := the bones' current angles.
  void SaveCurrentRotation();
  // Rest angles := the bones' current angles.
  void GetStartRotation();
  void ResetAttackHand();
  void SetTPose(float speed);
  void ResetPose() { isTPose = false; }
  // Endless back-and-forth trembling of legs, upper arms and head; nothing
  // when any of the five is missing.
  void ShakeParts(float speed, float force);
  // Kills every tween on the head, spine, hips, forearms and upper legs.
  void TweensKill();
  // The swings' factor this step: simulationSpeed x step x 50.
  float GetAnimationSpeed() const;

  void Awake() override;
  void FixedUpdate() override;
  void OnDisable() override;

  static void Describe(FieldList<RagdollMovement>& f);

 private:
  void AttackSwing(float k);
  void MoveLegs(float k);
  void MoveHands(float k, float step);
  void MoveSpine(float k);

  // Tweens this component started (T-pose and trembling), killed when it stops.
  std::array<Tween, 10> tweens_{};
  std::size_t tweenCount_ = 0;
  void Keep(Tween tween);
};

}  // namespace kp
