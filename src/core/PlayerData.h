#pragma once

#include <cstdint>
#include <string>

namespace kp {

class Prefs;

// The game controller's stored data (StoredKeys.h). The defaults are a fresh
// install's.
struct PlayerData {
  std::int32_t knife = 0;  // kept and rewritten unchanged
  std::int32_t moneys = 50;
  std::int32_t secondoryMoneys = 0;
  std::int32_t collectedKeys = 0;
  std::int32_t currentStage = 0;  // stages won: the 0-based index of the next stage
  std::string nickname = "Player";
  // The stage catalogue's random pick beyond the catalogue, -1 for none.
  std::int32_t savedLastLevelPassed = -1;
  std::int32_t totalLevelsStarted = 0;

  friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

// Reads the keys in their stored order; a missing key, or one stored with another
// type, reads as its default. A negative "Stage" (only a hand-edited store holds
// one) would index before the first league: it reads as 0, with a warning.
PlayerData LoadPlayerData(const Prefs& prefs);

// Sets the keys in their stored order, then writes the whole store to disk, so
// the keys other owners set just before (on the save event) reach disk with them.
// False, already logged, when the store could not be written; the values stay
// in memory and the next save retries.
bool SavePlayerData(Prefs& prefs, const PlayerData& data);

}  // namespace kp
