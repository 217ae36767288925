/*
 * Checks the stage catalogue, picks one of its entries and turns that entry's template into the
 * live stage. Awake only reports catalogue errors, while Initialize does the work: it clears the
 * previous result, narrows a league's pack through Collect, settles on an index, then loads,
 * checks and wakes the template. The two static indices carry the random pick and the last index
 * from one Initialize to the next, and GetStageOutNumber reads both. Each failure is logged and
 * ends Initialize with currentStage still empty.
 */
#include "level/StageManager.h"

#include <fmt/core.h>

#include <cassert>
#include <set>

#include "core/Utilities.h"
#include "level/WaypointsManager.h"
#include "platform/assets/Assets.h"
#include "platform/assets/ResourcePath.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Scene.h"

namespace kp {

namespace {

std::string EntryLabel(size_t pack, size_t entry) { return fmt::format("stagesPacks[{}].stageData[{}]", pack, entry); }

// Why a stored path gives no resource path.
std::string StoredPathProblem(const StageManager::StageData& entry) {
  // Called only once ResourcePathFromStoredPath has given nothing, so a path that does contain the
  // folder must have failed on what follows it.
  if (entry.path.find("Resources") == std::string::npos)
    return fmt::format("path \"{}\" has no \"Resources\" folder", entry.path);
  return fmt::format("path \"{}\" gives no valid resource path after \"Resources\"", entry.path);
}

}  // namespace

void StageManager::ResetStatics() {
  savedLastLevelPassed = -1;
  temporalLastLevelPassed = -1;
}

int32_t StageManager::allStagesCount() const {
  size_t count = 0;
  for (const StagesPackData& pack : stagesPacks) count += pack.stageData.size();
  return static_cast<int32_t>(count);
}

// With packs of 20 and 22 entries, currentPackID 1 and the path found at position 3, the result is
// 20 + 3 = 23. Matching is by path, so if a pack lists the same path twice, the first position is
// reported for both.
int32_t StageManager::stageNumberInList() const {
  if (!currentStage || currentPackID < 0 || currentPackID >= static_cast<int32_t>(stagesPacks.size())) return -1;
  int32_t before = 0;
  for (int32_t p = 0; p < currentPackID; ++p) before += static_cast<int32_t>(stagesPacks[p].stageData.size());
  const std::vector<StageData>& entries = stagesPacks[currentPackID].stageData;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].path == currentStageData.path) return before + static_cast<int32_t>(i);
  return -1;
}

// Errors are logged and nothing is disabled; Initialize runs its own checks on the entry it picks.
void StageManager::Awake() {
  const Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  for (const std::string& error : FindCatalogueErrors(assets)) LogError("{}: {}", Who(), error);
}

std::vector<std::string> StageManager::FindCatalogueErrors(const Assets* assets) const {
  std::vector<std::string> errors;
  if (stagesPacks.empty()) errors.push_back("stagesPacks is empty");
  std::set<std::string> resolved;
  for (size_t p = 0; p < stagesPacks.size(); ++p) {
    const std::vector<StageData>& entries = stagesPacks[p].stageData;
    if (entries.size() < static_cast<size_t>(kMinStagesInPack))
      errors.push_back(fmt::format("stagesPacks[{}] holds {} entries; the stage pools need {}", p, entries.size(),
                                   kMinStagesInPack));
    for (size_t i = 0; i < entries.size(); ++i) {
      const StageData& entry = entries[i];
      std::optional<std::string> path = ResourcePathFromStoredPath(entry.path);
      if (!path) {
        errors.push_back(fmt::format("{} (stage {}): {}", EntryLabel(p, i), entry.stageNumber, StoredPathProblem(entry)));
        continue;
      }
      // Only paths that were found enter the set, which saves resolving them again. A missing file
      // named by several entries is therefore reported for each of them.
      if (!assets || resolved.count(*path)) continue;
      auto file = assets->Resolve(*path, {".json"});
      if (file.ok()) {
        resolved.insert(*path);
      } else {
        errors.push_back(fmt::format("{} (stage {}): path \"{}\": {}", EntryLabel(p, i), entry.stageNumber, entry.path,
                                     file.error().ToString()));
      }
    }
  }
  return errors;
}

std::vector<StageManager::StageData> StageManager::GetAvailableStages(
    const StagesPackData& stagesPack, const std::optional<std::vector<int32_t>>& availableIDs) const {
  return Collect(stagesPack, "the pack", availableIDs, nullptr);
}

// Fills `indices`, when given, in step with the returned list: indices[k] is the position in the
// pack of result k. Skipped ids are left out of both, so the two stay aligned. The ids' order and
// repeats are kept, so an id listed twice gives its stage two places.
std::vector<StageManager::StageData> StageManager::Collect(const StagesPackData& pack, std::string_view packLabel,
                                                           const std::optional<std::vector<int32_t>>& ids,
                                                           std::vector<int32_t>* indices) const {
  std::vector<StageData> out;
  const int32_t size = static_cast<int32_t>(pack.stageData.size());
  if (!ids) {
    out = pack.stageData;
    if (indices)
      for (int32_t i = 0; i < size; ++i) indices->push_back(i);
    return out;
  }
  for (size_t i = 0; i < ids->size(); ++i) {
    const int32_t id = (*ids)[i];
    if (id < 0 || id >= size) {
      LogError("{}: availableStagesID[{}] = {} is beyond the {} entries of {}; skipped", Who(), i, id, size, packLabel);
      continue;
    }
    out.push_back(pack.stageData[static_cast<size_t>(id)]);
    if (indices) indices->push_back(id);
  }
  return out;
}

int32_t StageManager::GetStageOutNumber(int32_t stagesCount) {
  assert(stagesCount > 0);
  if (outType == OutType::Repeat) return 0;
  // The kept pick is not compared with stagesCount, which may have changed since it was drawn.
  // Initialize wraps the result: a kept 17 over 15 available stages plays index 2.
  if (savedLastLevelPassed != -1) return savedLastLevelPassed;
  std::vector<int32_t> candidates;
  for (int32_t i = 0; i < stagesCount; ++i)
    if (i != temporalLastLevelPassed) candidates.push_back(i);
  // One available stage (the boss slot) that was also the last one played:
  // replaying it beats having nothing to pick.
  if (candidates.empty()) candidates.push_back(0);
  Utilities::Shuffle(candidates, random());
  savedLastLevelPassed = candidates.front();
  return savedLastLevelPassed;
}

void StageManager::Initialize(int32_t number, int32_t packID, int32_t maxLevel,
                              const std::optional<std::vector<int32_t>>& availableStagesID) {
  // Cleared before the first early return, so a failed call cannot leave the previous stage
  // looking current. Later returns may leave currentPackID set, but stageNumberInList still gives
  // -1 because currentStage is empty.
  currentStage.Reset();
  currentStageData = {};
  currentPackID = -1;
  currentStagesPaths.clear();

  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  if (assets) assets->UnloadUnused();

  const int32_t packs = static_cast<int32_t>(stagesPacks.size());
  // Must come before the wrap below, which divides by the number of packs.
  if (packs == 0) {
    LogError("{}: stagesPacks is empty; no stage created", Who());
    return;
  }
  int32_t pack = packID;
  if (pack < 0 || pack >= packs) {
    // The remainder of a negative number is negative in C++, hence the added `packs`: with 3
    // packs, -1 gives (-1 + 3) % 3 = 2, and 7 gives 1.
    pack = ((packID % packs) + packs) % packs;
    LogError("{}: league {} is beyond the {} stagesPacks; playing stagesPacks[{}]", Who(), packID, packs, pack);
  }
  currentPackID = pack;
  std::vector<int32_t> entryIndices;
  currentStagesPaths = Collect(stagesPacks[pack], fmt::format("stagesPacks[{}]", pack), availableStagesID, &entryIndices);
  const int32_t available = static_cast<int32_t>(currentStagesPaths.size());
  if (available == 0) {
    LogError("{}: no entry of stagesPacks[{}] is available; no stage created", Who(), pack);
    return;
  }

  // A number equal to maxLevel already counts as beyond the catalogue. Below it the number simply
  // wraps: 23 over 20 available stages gives index 3.
  if (number >= maxLevel) number = GetStageOutNumber(available);
  // Repeat can land on the length itself for huge numbers; keep the index in range.
  const int32_t index = Mathf::Clamp(
      Mathf::TruncToInt(Mathf::Repeat(static_cast<float>(number), static_cast<float>(available))), 0, available - 1);
  // This index counts within the available stages, not the whole pack, which is also how
  // GetStageOutNumber compares it.
  temporalLastLevelPassed = index;

  const StageData& entry = currentStagesPaths[static_cast<size_t>(index)];
  // The label translates back to the pack's own numbering: with ids {4, 7, 9}, index 1 is reported
  // as stageData[7], the place to look in the authored data.
  const std::string label = fmt::format("{} (stage {})", EntryLabel(pack, entryIndices[index]), entry.stageNumber);
  std::optional<std::string> path = ResourcePathFromStoredPath(entry.path);
  if (!path) {
    LogError("{}: {}: {}; no stage created", Who(), label, StoredPathProblem(entry));
    return;
  }
  LogInfo("Stage path: {}", *path);
  if (!assets || !scene()) {
    LogError("{}: {}: no assets to load \"{}\" from; no stage created", Who(), label, *path);
    return;
  }
  auto file = assets->LoadTemplate(*path);
  if (!file) {
    LogError("{}: {}: path \"{}\": {}; no stage created", Who(), label, entry.path, file.error().ToString());
    return;
  }
  const Template& stageTemplate = *file.value();
  if (stageTemplate.rootCount() != 1) {
    LogError("{}: {}: {}: a stage template has one root object, this file has {}; no stage created", Who(), label,
             stageTemplate.file().string(), stageTemplate.rootCount());
    return;
  }
  // Built under an inactive holder first, so that a stage refused here never
  // runs a creation call; accepted, it becomes a root and wakes up.
  SceneObject* holder = scene()->CreateObject("StageUnderCheck");
  holder->SetActive(false);
  SceneObject* made = assets->Instantiate(*scene(), stageTemplate, holder->transform());
  if (!made) {
    LogError("{}: {}: {} could not be created; no stage created", Who(), label, stageTemplate.file().string());
    scene()->DestroyImmediate(holder);
    return;
  }
  made->SetName(stageTemplate.name());
  Stage* stage = made->GetComponent<Stage>();
  if (!stage) {
    LogError("{}: {}: {}: the root object \"{}\" has no Stage component; no stage created", Who(), label,
             stageTemplate.file().string(), stageTemplate.name());
    scene()->DestroyImmediate(holder);
    return;
  }
  // Runs while the holder is still inactive, so a bad waypoint path is refused before the stage's
  // components wake. All path errors are logged before the stage is dropped.
  const std::vector<std::string> pathErrors = WaypointsManager::FindPathErrors(*made->transform());
  if (!pathErrors.empty()) {
    for (const std::string& error : pathErrors)
      LogError("{}: {}: {}: {}; no stage created", Who(), label, stageTemplate.file().string(), error);
    scene()->DestroyImmediate(holder);
    return;
  }
  // The stage has to leave the holder before the holder is destroyed, or it would go with it. It
  // wakes here, so during its creation calls currentStage is still empty and currentStageData
  // blank, while currentPackID and currentStagesPaths are already set.
  made->transform()->SetParent(nullptr);
  scene()->DestroyImmediate(holder);
  currentStage = stage;
  currentStageData = entry;
}

// Works without a game object too, giving an empty name, so that error messages can be built for a
// detached component.
std::string StageManager::Who() const {
  return fmt::format("StageManager \"{}\"", gameObject() ? gameObject()->name() : std::string());
}

}  // namespace kp
