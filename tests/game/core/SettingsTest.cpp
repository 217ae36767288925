/*
 * Checks the authored settings file, the loader that reads it, and the level names and layer
 * constants used with it. One fixture offers two asset roots: the project's, for rules the
 * authored values must keep, and a scratch root, where a test writes an edited copy to see how the
 * loader treats omissions, unknown keys, duplicates and bad values. A load yields either settings
 * or an error with file, pointer and message, while tolerated oddities are only logged and counted
 * by a capture. Edits address presets by index, so they depend on the order of the authored list.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/GameLayers.h"
#include "core/LevelName.h"
#include "core/Settings.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/scene/Layers.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {
namespace {

using Json = nlohmann::ordered_json;
using LocationType = Settings::LocationType;

const std::filesystem::path kSourceAssets = std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets";

// Parsing throws on a syntax error and also on a file that could not be opened, since the stream
// then yields no input. Either way the calling test fails instead of continuing with an empty
// document.
Json ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file);
  return Json::parse(in);
}

// The project's layer table, and Assets over the project's assets or over a
// scratch root of the test's own.
class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    // EXPECT rather than ASSERT, because a constructor cannot contain gtest's fatal assertions,
    // which return from the function.
    auto loaded = LoadLayerTable(kSourceAssets / "settings/layers.json", layers);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error().ToString());
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    scratch = std::filesystem::temp_directory_path() /
              ("knifepath_settings_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(scratch);
    // The settings folder has to be made up front: an output stream creates a file but not its
    // parent folders.
    std::filesystem::create_directories(scratch / "settings");
    project = std::make_unique<Assets>(registry, layers, kSourceAssets);
    scratchAssets = std::make_unique<Assets>(registry, layers, scratch);
  }
  ~SettingsTest() override {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }

  // The authored settings with `edit` applied, written as the scratch root's settings.
  template <class Edit>
  void WriteEdited(Edit edit) {
    // Each call starts again from the authored file, so edits from an earlier call do not
    // accumulate. That is what lets one test loop over many independent edits.
    Json json = ReadJson(kSourceAssets / "settings/settings.json");
    edit(json);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before any load reads it.
    std::ofstream(scratch / "settings/settings.json") << json.dump(2);
  }

  // Members are destroyed in reverse order, so the registry and the layer table outlive the two
  // Assets constructed from them. Keep them declared first.
  TypeRegistry registry;
  LayerTable layers;
  std::filesystem::path scratch;
  std::unique_ptr<Assets> project;
  std::unique_ptr<Assets> scratchAssets;
};

// Every field T describes is a key of `object`, recursively for the nested structs.
template <class T>
void ExpectEveryField(const Json& object, const std::string& pointer) {
  ASSERT_TRUE(object.is_object()) << pointer;
  // Only the keys directly in `object` are looked at. The test below therefore calls this once per
  // nested struct, passing the longer pointer so that a failure names the exact place. A failed
  // ASSERT leaves just this helper, not the test that called it.
  const FieldListBase& fields = FieldListOf<T>();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string name(fields.name(i));
    EXPECT_TRUE(object.contains(name)) << "settings.json lacks " << pointer << "/" << name;
  }
}

TEST_F(SettingsTest, TheAuthoredFileSetsEveryFieldAndLoadsWithoutWarnings) {
  // The raw JSON is inspected beside the loaded settings because a field left out of the file
  // silently takes its default, which the loaded value alone would not reveal.
  const Json json = ReadJson(kSourceAssets / "settings/settings.json");
  ExpectEveryField<Settings>(json, "");
  ExpectEveryField<Settings::EnemyForce>(json["enemyForce"], "/enemyForce");
  for (size_t i = 0; i < json["presets"].size(); ++i)
    ExpectEveryField<Settings::CameraPreset>(json["presets"][i], "/presets/" + std::to_string(i));
  for (size_t i = 0; i < json["locationPresets"].size(); ++i) {
    const Json& preset = json["locationPresets"][i];
    const std::string at = "/locationPresets/" + std::to_string(i);
    ExpectEveryField<Settings::LocationPreset>(preset, at);
    ExpectEveryField<Settings::EnemyPreset>(preset["enemyPreset"], at + "/enemyPreset");
    ExpectEveryField<Settings::HostagePreset>(preset["hostagePreset"], at + "/hostagePreset");
    ExpectEveryField<Settings::StageStyle>(preset["stageStyle"], at + "/stageStyle");
    ExpectEveryField<Settings::BackgroundPreset>(preset["backgroundPreset"], at + "/backgroundPreset");
  }

  // Started only now, so that the counts cover this load and nothing logged earlier.
  LogCapture log(LogCapture::Console::Silence);
  auto loaded = LoadSettings(*project);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);

  const Settings& s = loaded.value();
  EXPECT_FALSE(s.debug);
  EXPECT_FALSE(s.hostageGodMode);
  EXPECT_FALSE(s.debugImposter);
  EXPECT_EQ(s.wallMask, layers.GetMask({"Wall"}));
  EXPECT_EQ(s.presets.size(), json["presets"].size());
  EXPECT_EQ(s.debugEnemyColors.size(), json["debugEnemyColors"].size());
  // Values a reader divides by, or waits for, must be set.
  for (float value : {s.moveDuration, s.cameraRotationSmooth, s.shellSpeed, s.delayThrow, s.shellRotateSpeed,
                      s.speedRgEnemy, s.speedEnemyMove, s.rangeCheckGround, s.dynamiteRadius})
    EXPECT_GT(value, 0.0f);
}

TEST_F(SettingsTest, AuthoredValuesHoldTheRulesTheirReadersRelyOn) {
  auto loaded = LoadSettings(*project);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  const Settings& s = loaded.value();

  // A ping-pong slow motion must come back to where it started.
  const AnimationCurve& curve = s.SlowMotionCurve;
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(curve.Evaluate(1), 0);
  float peak = 0;
  // Samples 101 points, 0.00 to 1.00 in steps of 0.01. The highest sample must be 1, so a curve
  // that overshoots fails as well as one that never reaches full strength.
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, curve.Evaluate(static_cast<float>(i) / 100.0f));
  EXPECT_FLOAT_EQ(peak, 1);

  // A knife sticks only where it hit, so every pierce layer is a hit layer.
  EXPECT_EQ(s.pierceMask & ~s.hitMask, 0u);
  for (int layer : {GameLayers::kPlatform, GameLayers::kWall, GameLayers::kEnemyBody, GameLayers::kEnemyHead,
                    GameLayers::kEnemyPart})
    EXPECT_NE(s.hitMask & (1u << layer), 0u) << "layer " << layer;
  // The main collider stands in for the enemy's hit zones only for movement.
  EXPECT_EQ(s.hitMask & (1u << GameLayers::kMainEnemy), 0u);
  EXPECT_NE(s.groundMask & layers.GetMask({GameLayers::kFloorName}), 0u);

  // One preset per location type, each at its own type.
  for (const auto& entry : EnumNames(LocationType{})) {
    // Requiring exactly one catches both a missing type and a duplicated one; a lookup that
    // returns the first match would hide the duplicate.
    const auto count = std::count_if(s.locationPresets.begin(), s.locationPresets.end(),
                                     [&](const auto& p) { return p.locationType == entry.value; });
    EXPECT_EQ(count, 1) << entry.name;
  }
}

TEST_F(SettingsTest, ANewAssetHoldsTheStatedDefaults) {
  const Settings s;
  EXPECT_FALSE(s.debug);
  EXPECT_FALSE(s.hostageGodMode);
  EXPECT_FALSE(s.debugImposter);
  // 1024 is 1 << 10, a literal default in the struct. The next check ties it to the layer table,
  // so moving Wall to another layer fails here instead of leaving the default pointing at the
  // wrong layer.
  EXPECT_EQ(s.wallMask, 1024u);
  EXPECT_EQ(s.wallMask, layers.GetMask({"Wall"}));
  EXPECT_EQ(s.pierceMask, 0u);
  EXPECT_EQ(s.hitMask, 0u);
  EXPECT_TRUE(s.locationPresets.empty());

  const Settings::LocationPreset preset;
  EXPECT_FLOAT_EQ(preset.enemyPreset.percentChangeEnemies, 0.6f);
  EXPECT_FLOAT_EQ(preset.enemyPreset.percentChangeBigEnemies, 0.5f);
  EXPECT_FLOAT_EQ(preset.hostagePreset.percentChangeHostage, 0.5f);
  EXPECT_FLOAT_EQ(preset.stageStyle.fogDensity, 0.004f);
  EXPECT_FALSE(preset.backgroundPreset.disableWater);
}

TEST_F(SettingsTest, AFileThatLeavesFieldsOutKeepsTheirDefaults) {
  // Covers a missing key at the top level, one inside a nested struct, and a nested struct present
  // but empty. In each case the neighbours still load. A missing moveDuration becomes 0, although
  // the authored file has to hold a positive value.
  WriteEdited([](Json& json) {
    json.erase("wallMask");
    json.erase("moveDuration");
    json["locationPresets"][0]["stageStyle"].erase("fogDensity");
    json["locationPresets"][0]["enemyPreset"] = Json::object();
  });
  auto loaded = LoadSettings(*scratchAssets);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  EXPECT_EQ(loaded->wallMask, 1024u);
  EXPECT_EQ(loaded->moveDuration, 0.0f);
  EXPECT_FLOAT_EQ(loaded->locationPresets[0].stageStyle.fogDensity, 0.004f);
  EXPECT_FLOAT_EQ(loaded->locationPresets[0].enemyPreset.percentChangeEnemies, 0.6f);
  EXPECT_FLOAT_EQ(loaded->locationPresets[0].enemyPreset.percentChangeBigEnemies, 0.5f);
}

TEST_F(SettingsTest, LocationTypesReadByNameOrNumberAndPresetsAreFoundByType) {
  WriteEdited([](Json& json) {
    // Written as a number here while the other presets keep their authored form, so one load
    // exercises both spellings. The loop then expects to find every named type.
    json["locationPresets"][1]["locationType"] = 1;
    // 0.25 serves as a marker: reading it back through the Moon lookup proves that the search
    // returned the element at index 3.
    json["locationPresets"][3]["stageStyle"]["fogDensity"] = 0.25;
  });
  auto loaded = LoadSettings(*scratchAssets);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  for (const auto& entry : EnumNames(LocationType{})) {
    const Settings::LocationPreset* preset = FindLocationPreset(loaded.value(), entry.value);
    ASSERT_NE(preset, nullptr) << entry.name;
    EXPECT_EQ(preset->locationType, entry.value);
  }
  EXPECT_FLOAT_EQ(FindLocationPreset(loaded.value(), LocationType::Moon)->stageStyle.fogDensity, 0.25f);
  // No preset has type value 6, and the lookup answers with null instead of some fallback preset.
  // Callers with an unchecked type have to test for that.
  EXPECT_EQ(FindLocationPreset(loaded.value(), static_cast<LocationType>(6)), nullptr);
}

TEST_F(SettingsTest, ASecondPresetForATypeWarnsAndTheFirstIsUsed) {
  WriteEdited([](Json& json) {
    // A copy of the Beach preset goes to the end, at index 6, with fog density 0.5 to tell it
    // apart. The lookup must still give 0.003 from index 2, and the warning has to name both
    // positions.
    Json extra = json["locationPresets"][2];
    extra["stageStyle"]["fogDensity"] = 0.5;
    json["locationPresets"].push_back(extra);
  });
  LogCapture log(LogCapture::Console::Silence);
  auto loaded = LoadSettings(*scratchAssets);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  EXPECT_EQ(log.Count(LogLevel::Warning, {"settings.json", "/locationPresets/6", "Beach", "/locationPresets/2"}), 1u);
  EXPECT_FLOAT_EQ(FindLocationPreset(loaded.value(), LocationType::Beach)->stageStyle.fogDensity, 0.003f);
}

TEST_F(SettingsTest, AnUnknownKeyWarnsWithFileAndPointer) {
  // The key is misspelt on purpose. It is an addition, so the real fogDensity stays in place and
  // the load succeeds with exactly one warning.
  WriteEdited([](Json& json) { json["locationPresets"][4]["stageStyle"]["fogDensty"] = 1; });
  LogCapture log(LogCapture::Console::Silence);
  auto loaded = LoadSettings(*scratchAssets);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  EXPECT_EQ(log.Count(LogLevel::Warning, {"settings.json", "/locationPresets/4/stageStyle/fogDensty", "fogDensty"}),
            1u);
}

// One way to break the authored file, with the JSON pointer and a fragment of the message that the
// load error must carry.
struct BadValue {
  const char* name;
  std::function<void(Json&)> edit;
  const char* pointer;
  const char* message;
};

TEST_F(SettingsTest, ABadValueNamesTheFileThePointerAndWhatWasExpected) {
  // Each edit spoils a single thing in an otherwise authored file, so the reported pointer can
  // only come from that edit. The pointer goes down to the element, as in /pierceMask/1 for the
  // second entry of the list. Two cases differ: replacing the whole document gives the empty
  // pointer, which in JSON Pointer means the root, and removing index 3, the Moon preset, blames
  // the list because no element is left to point at.
  const BadValue cases[] = {
      {"text for a number", [](Json& j) { j["moveDuration"] = "fast"; }, "/moveDuration", "expected a number"},
      {"number for a bool", [](Json& j) { j["debug"] = 1; }, "/debug", "expected true or false"},
      {"unknown layer", [](Json& j) { j["pierceMask"][1] = "Platfrom"; }, "/pierceMask/1", "Platfrom"},
      {"mask not a list or number", [](Json& j) { j["hitMask"] = "Wall"; }, "/hitMask", "expected"},
      {"nested struct field", [](Json& j) { j["enemyForce"]["headForce"] = true; }, "/enemyForce/headForce",
       "expected a number"},
      {"unknown location", [](Json& j) { j["locationPresets"][3]["locationType"] = "Mars"; },
       "/locationPresets/3/locationType", "Mars"},
      {"path leaving the root", [](Json& j) { j["hitParticles"] = Json::array({"../outside"}); }, "/hitParticles/0",
       "expected a resource path"},
      {"reference in a data asset", [](Json& j) { j["BoosterFrostExplosion"] = Json{{"ref", "x"}}; },
       "/BoosterFrostExplosion", "expected a resource path"},
      {"bad colour", [](Json& j) { j["debugEnemyColors"][0] = "red"; }, "/debugEnemyColors/0", "colour"},
      {"curve key", [](Json& j) { j["SlowMotionCurve"]["keys"][1] = "up"; }, "/SlowMotionCurve/keys/1", "expected"},
      {"settings not an object", [](Json& j) { j = Json::array(); }, "", "expected an object"},
      {"a location without a preset", [](Json& j) { j["locationPresets"].erase(3); }, "/locationPresets",
       "none has locationType Moon"},
  };
  for (const BadValue& c : cases) {
    SCOPED_TRACE(c.name);
    WriteEdited(c.edit);
    LogCapture log(LogCapture::Console::Silence);
    auto loaded = LoadSettings(*scratchAssets);
    // The error is read only after this check, since a successful load has none. A case that loads
    // by mistake ends the whole test, and the trace above names it.
    ASSERT_FALSE(loaded.ok());
    const LoadError& error = loaded.error();
    EXPECT_EQ(error.file, (scratch / "settings/settings.json").string());
    // The pointer must match exactly, whereas the message is searched for a fragment, so its
    // wording can change around that part.
    EXPECT_EQ(error.pointer, c.pointer);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    EXPECT_NE(error.ToString().find("settings.json"), std::string::npos);
  }
}

TEST_F(SettingsTest, SyntaxErrorsAndMissingFilesNameTheFile) {
  std::ofstream(scratch / "settings/settings.json") << "{\n  \"debug\": false,\n  \"moveDuration\": ,\n}";
  auto broken = LoadSettings(*scratchAssets);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().file, (scratch / "settings/settings.json").string());
  EXPECT_EQ(broken.error().line, 3);

  // The asset is requested without an extension, and the error is expected to name the path with
  // .json added.
  auto missing = LoadSettings(*scratchAssets, "settings/other");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().file.find("settings/other.json"), std::string::npos);
  EXPECT_NE(missing.error().message.find("no such file"), std::string::npos);
}

TEST(LevelName, IsStageNumberAndLowerCaseLocation) {
  struct Case {
    int stage;
    LocationType location;
    const char* name;
  };
  // The last case uses a location value without a name: the number itself takes its place, giving
  // stage_3_9. Stage numbers are not padded, as 7, 13 and 120 show.
  const Case cases[] = {
      {7, LocationType::City, "stage_7_city"},       {1, LocationType::Classic, "stage_1_classic"},
      {20, LocationType::Beach, "stage_20_beach"},   {0, LocationType::Moon, "stage_0_moon"},
      {13, LocationType::Volcano, "stage_13_volcano"}, {120, LocationType::Castle, "stage_120_castle"},
      {3, static_cast<LocationType>(9), "stage_3_9"},
  };
  for (const Case& c : cases) EXPECT_EQ(LevelName(c.stage, c.location), c.name);
  EXPECT_EQ(LocationTypeName(LocationType::Volcano), "Volcano");
}

TEST(GameLayers, TheProjectTableGivesTheLayersTheGameUsesTheirPlaces) {
  LayerTable table;
  auto loaded = LoadLayerTable(kSourceAssets / "settings/layers.json", table);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  struct Place {
    int layer;
    const char* name;
  };
  // The constants are compiled in while the names live in the project's file, so this comparison
  // is what notices when the two drift apart.
  const Place places[] = {{GameLayers::kPlatform, "Platform"},       {GameLayers::kWall, "Wall"},
                          {GameLayers::kGlass, "Glass"},             {GameLayers::kEnemyBody, "EnemyBody"},
                          {GameLayers::kEnemyHead, "EnemyHead"},     {GameLayers::kEnemyPart, "EnemyPart"},
                          {GameLayers::kDisintegrated, "Disintegrated"}, {GameLayers::kMainEnemy, "MainEnemy"}};
  for (const Place& p : places) EXPECT_EQ(table.LayerToName(p.layer), p.name) << p.layer;
  // These layers are looked up by name, so it matters that the name exists, not where. NameToLayer
  // gives a negative number for an unknown name.
  for (std::string_view name : {GameLayers::kFloorName, GameLayers::kMainEnemyName, GameLayers::kDestructibleName,
                                GameLayers::kGlassName, GameLayers::kEnemyHeadName})
    EXPECT_GE(table.NameToLayer(name), 0) << name;
  // These three have both a name and a number constant, and the two must lead to the same layer.
  EXPECT_EQ(table.NameToLayer(GameLayers::kGlassName), GameLayers::kGlass);
  EXPECT_EQ(table.NameToLayer(GameLayers::kEnemyHeadName), GameLayers::kEnemyHead);
  EXPECT_EQ(table.NameToLayer(GameLayers::kMainEnemyName), GameLayers::kMainEnemy);
  EXPECT_TRUE(table.HasTag(GameLayers::kGlassTag));
}

}  // namespace
}  // namespace kp
