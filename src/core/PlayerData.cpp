/*
 * Copies the player's data between PlayerData and the preference store, one call per field.
 * Loading and saving list the same keys in the same order, so a new field has to be added to both
 * or its value is lost between runs.
 */
#include "core/PlayerData.h"

#include "core/StoredKeys.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace kp {

PlayerData LoadPlayerData(const Prefs& prefs) {
  // Supplies the fallbacks, so the struct stays the one place for default values: a store without
  // the moneys key reads as 50.
  const PlayerData defaults;
  PlayerData data;
  data.knife = prefs.GetInt(StoredKeys::kKnife, defaults.knife);
  data.moneys = prefs.GetInt(StoredKeys::kMoneys, defaults.moneys);
  data.secondoryMoneys = prefs.GetInt(StoredKeys::kSecondoryMoneys, defaults.secondoryMoneys);
  data.collectedKeys = prefs.GetInt(StoredKeys::kKeys, defaults.collectedKeys);
  data.currentStage = prefs.GetInt(StoredKeys::kStage, defaults.currentStage);
  data.nickname = prefs.GetString(StoredKeys::kNickname, defaults.nickname);
  data.savedLastLevelPassed = prefs.GetInt(StoredKeys::kLastLevelNumber, defaults.savedLastLevelPassed);
  data.totalLevelsStarted = prefs.GetInt(StoredKeys::kTotalLevelsStarted, defaults.totalLevelsStarted);
  // Corrects only the returned copy. The store keeps the negative number until the next save
  // overwrites it.
  if (data.currentStage < 0) {
    LogWarning("stored \"{}\" is {}; playing from the first stage", StoredKeys::kStage, data.currentStage);
    data.currentStage = 0;
  }
  return data;
}

bool SavePlayerData(Prefs& prefs, const PlayerData& data) {
  prefs.SetInt(StoredKeys::kKnife, data.knife);
  prefs.SetInt(StoredKeys::kMoneys, data.moneys);
  prefs.SetInt(StoredKeys::kSecondoryMoneys, data.secondoryMoneys);
  prefs.SetInt(StoredKeys::kKeys, data.collectedKeys);
  prefs.SetInt(StoredKeys::kStage, data.currentStage);
  prefs.SetString(StoredKeys::kNickname, data.nickname);
  prefs.SetInt(StoredKeys::kLastLevelNumber, data.savedLastLevelPassed);
  prefs.SetInt(StoredKeys::kTotalLevelsStarted, data.totalLevelsStarted);
  return prefs.Save();
}

}  // namespace kp
