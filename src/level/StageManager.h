#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"
#include "level/Stage.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Assets;

// The stage catalogue: one pack of stage templates per league. Once per scene
// load the game controller has it pick the stage for the player's progress
// and create it in the scene (Initialize).
//
// Authoring errors (a path without "Resources", a missing or unfit template
// (one whose waypoint path is shorter than three stops included: such a stage
// is refused before any of its creation calls runs), an index beyond a pack,
// a league beyond the packs) are logged as errors
// naming the entry. The catalogue is checked when it is created (Awake); what
// Initialize cannot use leaves the scene without a stage (currentStage empty,
// stageNumberInList -1), except a league beyond the packs, which wraps round
// the packs so that the player still gets a stage.
class StageManager : public Component {
 public:
  enum class OutType {
    Mix = 0,     // beyond the catalogue: a random stage, kept until it is won
    Repeat = 1,  // beyond the catalogue: always the first available stage
  };
  friend constexpr std::array<EnumName<OutType>, 2> EnumNames(OutType) {
    return {{{"Mix", OutType::Mix}, {"Repeat", OutType::Repeat}}};
  }

  struct StageData {
    // The number shown and reported for the stage.
    int32_t stageNumber = 0;
    // The template's stored asset path, e.g. "Assets/Resources/Stages/Stage_1.prefab":
    // the resource path is what follows "Resources/", without the extension.
    std::string path;

    static void Describe(FieldList<StageData>& f) {
      f.Field("stageNumber", &StageData::stageNumber).Field("path", &StageData::path);
    }
  };

  struct StagesPackData {
    // Authored by name ("City") or number (1).
    Settings::LocationType locationType = Settings::LocationType::Classic;
    // Optional; the level setup switches it on.
    Handle<SceneObject> background;
    std::vector<StageData> stageData;

    static void Describe(FieldList<StagesPackData>& f) {
      f.Field("locationType", &StagesPackData::locationType)
          .Field("background", &StagesPackData::background)
          .Field("stageData", &StagesPackData::stageData);
    }
  };

  // The index pools address entries up to 19.
  static constexpr int32_t kMinStagesInPack = 20;

  // --- Authored. ---
  OutType outType = OutType::Mix;
  // Index = league.
  std::vector<StagesPackData> stagesPacks;

  // --- Set by Initialize. ---
  Handle<Stage> currentStage;
  StageData currentStageData;
  int32_t currentPackID = -1;
  // The entries of the pack available at this progress, in pool order.
  std::vector<StageData> currentStagesPaths;

  // These outlive every scene load, as the game needs. savedLastLevelPassed is
  // the random pick beyond the catalogue (an index into the available stages),
  // kept until that stage is won; the game controller stores it under
  // "lastLevelNumber". temporalLastLevelPassed is the index of the stage
  // created last in this run of the game. -1 = none.
  static inline int32_t savedLastLevelPassed = -1;
  static inline int32_t temporalLastLevelPassed = -1;
  // Both back to -1, as at a fresh start of the game (tests, tools).
  static void ResetStatics();

  // Entries over all packs.
  int32_t allStagesCount() const;
  // The created stage's place in the whole catalogue: the entries of the packs
  // before currentPackID plus the position of the first entry of its pack with
  // currentStageData's path. -1 while no stage exists.
  int32_t stageNumberInList() const;

  // Creates the stage to play: from pack `packID` narrowed to
  // `availableStagesID` (the whole pack without it), the entry `number` wraps
  // onto, or beyond `maxLevel` the one GetStageOutNumber picks.
  void Initialize(int32_t number, int32_t packID, int32_t maxLevel,
                  const std::optional<std::vector<int32_t>>& availableStagesID);
  // The entries of `stagesPack` at `availableIDs` in their order (a copy of the
  // whole pack without ids). Ids beyond the pack are logged and skipped.
  std::vector<StageData> GetAvailableStages(const StagesPackData& stagesPack,
                                            const std::optional<std::vector<int32_t>>& availableIDs) const;
  // Which of `stagesCount` (> 0) available stages to play beyond the catalogue.
  // Mix: the kept pick, else a new one drawn from the engine's random source
  // that avoids the stage created last (unless it is the only one).
  int32_t GetStageOutNumber(int32_t stagesCount);

  // Every authoring error of the catalogue, one message each: packs too short
  // for the pools, paths that give no resource path, and with `assets` also
  // paths that name no file.
  std::vector<std::string> FindCatalogueErrors(const Assets* assets = nullptr) const;

  void Awake() override;

  static void Describe(FieldList<StageManager>& f) {
    f.Field("outType", &StageManager::outType).Field("stagesPacks", &StageManager::stagesPacks);
  }

 private:
  std::vector<StageData> Collect(const StagesPackData& pack, std::string_view packLabel,
                                 const std::optional<std::vector<int32_t>>& ids, std::vector<int32_t>* indices) const;
  std::string Who() const;
};

}  // namespace kp
