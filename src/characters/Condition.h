#pragma once

#include <array>
#include <cstdint>

#include "platform/assets/AssetRef.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineHandle.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Handle.h"

namespace kp {

class Enemy;
class SceneObject;

// The status an enemy is in after a booster shell's hit (Enemy::TakeHitBuster
// hands the hit over here), and the two flags of an enemy blown into the air.
// The dynamite blast is played here; freeze, shock and disintegration only
// record their state for now: their materials, pieces and flashes come with
// the boosters, which fill in the bodies of Freeze, Shocked and Thanos.
class Condition : public Component {
 public:
  // `Dynaite` is never assigned: the dynamite blast leaves `None`.
  enum class TypeCondition : std::int32_t { None = 0, Dynaite = 1, Freeze = 2, Shocked = 3, Thanos = 4 };
  friend constexpr std::array<EnumName<TypeCondition>, 5> EnumNames(TypeCondition) {
    return {{{"None", TypeCondition::None},
             {"Dynaite", TypeCondition::Dynaite},
             {"Freeze", TypeCondition::Freeze},
             {"Shocked", TypeCondition::Shocked},
             {"Thanos", TypeCondition::Thanos}}};
  }

  // --- Authored. ---
  Handle<SceneObject> burningFX;  // reserved
  TemplateRef frozenPartsPrefab;  // the shattered frozen body

  // --- Run time. ---
  TypeCondition typeCondition = TypeCondition::None;  // the effect running or last run
  bool isFly = false;       // blown into the air by a fan; landing with it kills
  bool isStartFly = false;  // a fan has started lifting this enemy
  float dynamiteForce = 0;  // from the settings when first enabled
  float dynamiteRadius = 0;
  RoutineHandle flashCor;

  void Start() override;

  // Ignored while already freezing.
  void Freeze(Enemy* enemy);
  // Ignored while already shocked, and on a dead enemy.
  void Shocked(Enemy* enemy);
  // Ignored while already dissolving.
  void Thanos(Enemy* enemy);
  // 4 damage and a blast from the shell's position through every segment.
  void Dynamite(Enemy* enemy, SceneObject* shell);

  static void Describe(FieldList<Condition>& f);

 private:
  Routine DynamiteCoroutine(Handle<Enemy> enemy, Vec3 explosionPoint);
};

}  // namespace kp
