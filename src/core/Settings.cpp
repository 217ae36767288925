/*
 * Ties the member names in the settings file to the fields of the settings structs, and loads that
 * file. Each Describe lists one struct, and Settings::Describe reaches the nested ones through its
 * fields. LoadSettings reads the asset and then checks that each listed location type has a
 * preset, which is what lets FindLocationPreset find one for those types afterwards.
 */
#include "core/Settings.h"

#include "platform/assets/Assets.h"
#include "platform/log/Log.h"

namespace kp {

// The quoted names are the file's member names, odd spellings included. Changing one makes
// existing files' member unknown, so the field silently falls back to its default apart from a
// warning.
void Settings::EnemyPreset::Describe(FieldList<EnemyPreset>& f) {
  f.Field("percentChangeEnemies", &EnemyPreset::percentChangeEnemies)
      .Field("percentChangeBigEnemies", &EnemyPreset::percentChangeBigEnemies)
      .Field("standartEnemies", &EnemyPreset::standartEnemies)
      .Field("bigEnemies", &EnemyPreset::bigEnemies);
}

void Settings::HostagePreset::Describe(FieldList<HostagePreset>& f) {
  f.Field("percentChangeHostage", &HostagePreset::percentChangeHostage)
      .Field("maleHostage", &HostagePreset::maleHostage)
      .Field("femaleHostage", &HostagePreset::femaleHostage);
}

void Settings::StageStyle::Describe(FieldList<StageStyle>& f) {
  f.Field("fogColor", &StageStyle::fogColor)
      .Field("fogDensity", &StageStyle::fogDensity)
      .Field("skyBox", &StageStyle::skyBox)
      .Field("waterMaterial", &StageStyle::waterMaterial);
}

void Settings::BackgroundPreset::Describe(FieldList<BackgroundPreset>& f) {
  f.Field("disableWater", &BackgroundPreset::disableWater);
}

// A preset that leaves out locationType keeps the default, Classic, and so counts as a Classic
// preset in the check in LoadSettings.
void Settings::LocationPreset::Describe(FieldList<LocationPreset>& f) {
  f.Field("locationType", &LocationPreset::locationType)
      .Field("enemyPreset", &LocationPreset::enemyPreset)
      .Field("hostagePreset", &LocationPreset::hostagePreset)
      .Field("stageStyle", &LocationPreset::stageStyle)
      .Field("backgroundPreset", &LocationPreset::backgroundPreset);
}

void Settings::EnemyForce::Describe(FieldList<EnemyForce>& f) {
  f.Field("bodyForceUp", &EnemyForce::bodyForceUp)
      .Field("bodyForce", &EnemyForce::bodyForce)
      .Field("headForceUp", &EnemyForce::headForceUp)
      .Field("headForce", &EnemyForce::headForce)
      .Field("otherBodyForce", &EnemyForce::otherBodyForce);
}

void Settings::CameraPreset::Describe(FieldList<CameraPreset>& f) {
  f.Field("position", &CameraPreset::position)
      .Field("feverModeCamera", &CameraPreset::feverModeCamera)
      .Field("rotation", &CameraPreset::rotation);
}

// A field is read from the file only if it is listed here. Those the file omits keep their
// in-class values: wallMask, for one, stays 1u << 10, which is layer 10 alone.
void Settings::Describe(FieldList<Settings>& f) {
  f.Field("debug", &Settings::debug)
      .Field("hostageGodMode", &Settings::hostageGodMode)
      .Field("debugImposter", &Settings::debugImposter)
      .Field("moveDuration", &Settings::moveDuration)
      .Field("cameraRotationSmooth", &Settings::cameraRotationSmooth)
      .Field("shellSpeed", &Settings::shellSpeed)
      .Field("delayThrow", &Settings::delayThrow)
      .Field("SlowMotionCurve", &Settings::SlowMotionCurve)
      .Field("pierceMask", &Settings::pierceMask)
      .Field("hitMask", &Settings::hitMask)
      .Field("wallMask", &Settings::wallMask)
      .Field("shellRotateSpeed", &Settings::shellRotateSpeed)
      .Field("speedRgEnemy", &Settings::speedRgEnemy)
      .Field("speedEnemyMove", &Settings::speedEnemyMove)
      .Field("rangeCheckGround", &Settings::rangeCheckGround)
      .Field("groundMask", &Settings::groundMask)
      .Field("enemyForce", &Settings::enemyForce)
      .Field("dynamiteForce", &Settings::dynamiteForce)
      .Field("dynamiteRadius", &Settings::dynamiteRadius)
      .Field("BoosterOnlyHeadshotsFire", &Settings::BoosterOnlyHeadshotsFire)
      .Field("BoosterFrostExplosion", &Settings::BoosterFrostExplosion)
      .Field("hitParticles", &Settings::hitParticles)
      .Field("debugEnemyColors", &Settings::debugEnemyColors)
      .Field("presets", &Settings::presets)
      .Field("vipSlotBackground", &Settings::vipSlotBackground)
      .Field("locationPresets", &Settings::locationPresets);
}

std::string LocationTypeName(Settings::LocationType type) {
  // EnumNames is a friend defined inside Settings, so the compiler finds it only through the type
  // of its argument. The argument's value is not used.
  for (const auto& entry : EnumNames(type))
    if (entry.value == type) return std::string(entry.name);
  return std::to_string(static_cast<std::int32_t>(type));
}

// The pointer leads into settings.locationPresets, so it is valid only while that vector is alive
// and unchanged. With duplicates the earliest in file order wins, matching the warning
// LoadSettings gives.
const Settings::LocationPreset* FindLocationPreset(const Settings& settings, Settings::LocationType type) {
  for (const Settings::LocationPreset& preset : settings.locationPresets)
    if (preset.locationType == type) return &preset;
  return nullptr;
}

LoadResult<Settings> LoadSettings(const Assets& assets, std::string_view path) {
  // Resolved here only to have the file's name for the messages below; LoadData is given the
  // resource path itself.
  auto file = assets.Resolve(path, {".json"});
  if (!file) return file.error();
  const std::string fileName = file.value().string();
  LoadResult<Settings> loaded = assets.LoadData<Settings>(path, "Settings");
  if (!loaded) return loaded;

  const Settings& settings = loaded.value();
  // Goes through the types in enumeration order and scans the whole preset list for each, so
  // duplicates are noticed as well as gaps. The value passed to EnumNames only selects the
  // enumeration.
  for (const auto& entry : EnumNames(Settings::LocationType{})) {
    int first = -1;
    for (size_t i = 0; i < settings.locationPresets.size(); ++i) {
      if (settings.locationPresets[i].locationType != entry.value) continue;
      if (first < 0) {
        first = static_cast<int>(i);
      } else {
        // `first` does not move, so each extra preset is reported against the one in use: for
        // City, Moon, City the warning names index 2 and points to index 0.
        LogWarning("{}: /locationPresets/{}: a second preset for {} (the one at /locationPresets/{} is used)",
                   fileName, i, entry.name, first);
      }
    }
    // Still -1 when no preset matched. The first type without one ends the load, so a file lacking
    // several is told of one at a time.
    if (first < 0) {
      return LoadError{fileName, "/locationPresets", 0, 0,
                       fmt::format("expected a preset for every location type; none has locationType {}",
                                   entry.name)};
    }
  }
  // Duplicates have only been logged by now and do not fail the load.
  return loaded;
}

}  // namespace kp
