#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/Settings.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Enemy;
class SceneObject;

// The stage's own controller, on the root of every stage template. During
// creation it works out the league's location, dresses the scene and (with the
// enemies) replaces part of the designer's characters; during play it owns the
// lists of enemies, drones and saved hostages, counts kills and publishes the
// stage's progress.
class Level : public Component {
 public:
  enum class StageType : std::int32_t { DefaultStage = 0, BossStage = 1 };
  friend constexpr std::array<EnumName<StageType>, 2> EnumNames(StageType) {
    return {{{"DefaultStage", StageType::DefaultStage}, {"BossStage", StageType::BossStage}}};
  }

  static inline Handle<Level> instance;

  StageType stageType = StageType::DefaultStage;  // authored
  Settings::LocationType locationType = Settings::LocationType::Classic;
  std::vector<Handle<SceneObject>> hostagePoints;      // where saved hostages appear at the end
  std::vector<Handle<SceneObject>> hostageChekPoints;  // their route to the escape vehicle
  std::vector<Handle<SceneObject>> hostages;           // saved hostages, in the order saved
  Settings::EnemyPreset enemyPreset;
  Settings::HostagePreset hostagePreset;
  int32_t totalEnemiesCount = 0;  // kills needed for full progress
  std::vector<Handle<Enemy>> allEnemies;           // living enemies
  std::vector<Handle<SceneObject>> allDrones;      // drones in the air
  float currentLevelProgress = 0;                  // countKillEnemy / totalEnemiesCount

  int32_t countKillEnemy() const { return countKillEnemy_; }

  void StopEveryone(bool state);
  void CountEnemyKill();
  void RemoveEnemyData(Enemy* enemy);
  Routine MoveHostages();
  // League 0 keeps the stage's authored look; others take their location's fog,
  // sky, water and background.
  void ChangeBackground(int backgroundPreset);
  void ReplaceCharacters();

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(FieldList<Level>& f);

 private:
  int32_t countKillEnemy_ = 0;
};

}  // namespace kp
