#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "characters/EnemyType.h"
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
  // The created stage is a boss stage (false while no stage exists).
  static bool IsBossStage() { return instance && instance->stageType != StageType::DefaultStage; }

  void StopEveryone(bool state);
  void CountEnemyKill();
  void RemoveEnemyData(Enemy* enemy);
  Routine MoveHostages();
  // League 0 keeps the stage's authored look; others take their location's fog,
  // sky, water and background.
  void ChangeBackground(int backgroundPreset);
  void ReplaceCharacters();

  // The cumulative quotas of `n` chosen characters over `templateCount`
  // templates: quota[i] = (i + 1) × nearest(n / templateCount). Empty when n or
  // templateCount is 0.
  static std::vector<int32_t> GetCountEnemiesType(int32_t n, int32_t templateCount);
  // Which template each of the first nearest(fraction × count) shuffled
  // characters gets (-1: kept as placed) when `templateCount` templates share
  // them by GetCountEnemiesType's quotas; with a fraction of exactly 1 the
  // characters left over go to the last template.
  static std::vector<int32_t> PlanReplacement(float fraction, int32_t count, int32_t templateCount);

  // The league being played, from the leagues strip; 0 without one.
  static int32_t CurrentLeague();

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(FieldList<Level>& f);

 private:
  void ReplaceClassicEnemies(const Settings::EnemyPreset& preset);
  void ReplaceBigEnemies(const Settings::EnemyPreset& preset);
  void ReplaceHostage(const Settings::HostagePreset& preset);
  void ReplaceEnemies(EnemyType type, const std::vector<TemplateRef>& templates, float fraction);
  // Swaps one placed enemy for an instance of `look` at its pose, under the
  // level, carrying a static AI and the noticing distance over. A template that
  // does not load or lacks what an enemy needs is refused with one error, and
  // the placed enemy stays. True when swapped.
  bool ReplaceEnemy(Enemy& old, const TemplateRef& look);
  // Gathers the stops' enemies again once every replacement and every stop's
  // own start-up of this frame have run.
  Routine AssignEnemies();

  int32_t countKillEnemy_ = 0;
};

}  // namespace kp
