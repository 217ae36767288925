#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bosses/BossComponents.h"
#include "characters/CharacterComponents.h"
#include "level/LevelComponents.h"
#include "level/StageManager.h"
#include "level/StagePool.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"

namespace kp::test {

inline std::filesystem::path ProjectAssets() { return std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets"; }
inline std::filesystem::path FixtureAssets() {
  return std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "tests/game/level/data";
}

using StageData = StageManager::StageData;
using StagesPackData = StageManager::StagesPackData;

// A pack of `count` entries numbered from 1, all on `layout` ("Stages/Stage_1")
// but each with a stored path of its own.
inline StagesPackData Pack(int locationType, int count, std::string_view layout = "Stages/Stage_1") {
  StagesPackData pack;
  pack.locationType = static_cast<Settings::LocationType>(locationType);
  for (int i = 0; i < count; ++i) {
    const std::string folder = "Pack" + std::to_string(locationType) + "/Entry" + std::to_string(i);
    pack.stageData.push_back({i + 1, "Assets/" + folder + "/Resources/" + std::string(layout) + ".prefab"});
  }
  return pack;
}

// A headless engine with the project's layer table and the components a stage
// is made of (the engine's, the levels', the characters', the vehicles');
// the Assets read `root`. The catalogue's statics start and end as at a fresh
// start of the game.
class StageTest : public ::testing::Test {
 protected:
  explicit StageTest(std::filesystem::path root = ProjectAssets()) {
    StageManager::ResetStatics();
    auto layers = LoadLayerTable(ProjectAssets() / "settings/layers.json", h.engine().layers());
    EXPECT_TRUE(layers.ok()) << (layers.ok() ? "" : layers.error().ToString());
    RegisterPlatformComponents(registry);
    RegisterLevelComponents(registry);
    RegisterCharacterComponents(registry);
    RegisterBossComponents(registry);
    assets = std::make_unique<Assets>(registry, h.engine().layers(), std::move(root));
    h.engine().AddSystem(assets.get());
  }
  ~StageTest() override {
    h.engine().RemoveSystem(assets.get());
    StageManager::ResetStatics();
  }

  // The catalogue as the game scene places it.
  StageManager* LoadCatalogue(std::string_view path = "templates/StageManager") {
    auto made = assets->Instantiate(h.scene(), path);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    if (!made.ok()) return nullptr;
    auto* manager = made.value()->GetComponent<StageManager>();
    EXPECT_NE(manager, nullptr);
    return manager;
  }
  // A catalogue built in code, its fields set before its creation calls.
  StageManager* MakeCatalogue(std::vector<StagesPackData> packs,
                              StageManager::OutType outType = StageManager::OutType::Mix) {
    SceneObject* object = h.scene().CreateObjectUnderConstruction("StageManager");
    auto* manager = object->AddComponent<StageManager>();
    manager->stagesPacks = std::move(packs);
    manager->outType = outType;
    h.scene().FinishConstruction(object);
    return manager;
  }
  // The next attempt: a fresh game scene (the statics stay).
  void ReloadScene() { h.engine().ReplaceScene("Game", 1, nullptr); }

  // What the game controller does once per scene load.
  static void InitializeAsTheGame(StageManager& manager, int currentStage, int league, int levelInLeague) {
    const int n = manager.allStagesCount();
    manager.Initialize(currentStage, league, n, StagePool(currentStage, n, levelInLeague));
  }

  Harness h;
  TypeRegistry registry;
  std::unique_ptr<Assets> assets;
};

}  // namespace kp::test
