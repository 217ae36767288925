#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/AssetRef.h"
#include "platform/assets/LoadResult.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Layers.h"

namespace kp {

class Assets;
class Material;
struct Sprite;

// The game's one tuning asset (assets/settings/settings.json). Read-only at run
// time; everything reads it through the game controller. A value-initialised
// Settings is what a newly created asset holds: zeros and empty references, except
// where a default is written below.
//
// Templates, sprites and materials are resource paths; whoever uses one loads it.
struct Settings {
  // A stage pack's location. The numbers are stored in stage packs.
  enum class LocationType : std::int32_t { Classic = 0, City = 1, Beach = 2, Moon = 3, Volcano = 4, Castle = 5 };
  friend constexpr std::array<EnumName<LocationType>, 6> EnumNames(LocationType) {
    return {{{"Classic", LocationType::Classic},
             {"City", LocationType::City},
             {"Beach", LocationType::Beach},
             {"Moon", LocationType::Moon},
             {"Volcano", LocationType::Volcano},
             {"Castle", LocationType::Castle}}};
  }

  struct EnemyPreset {
    float percentChangeEnemies = 0.6f;     // share of the stage's classic enemies replaced from this preset
    float percentChangeBigEnemies = 0.5f;  // share of its big enemies replaced
    std::vector<TemplateRef> standartEnemies;
    std::vector<TemplateRef> bigEnemies;
    static void Describe(FieldList<EnemyPreset>& f);
  };

  struct HostagePreset {
    float percentChangeHostage = 0.5f;
    TemplateRef maleHostage;
    TemplateRef femaleHostage;
    static void Describe(FieldList<HostagePreset>& f);
  };

  struct StageStyle {
    Color fogColor;
    float fogDensity = 0.004f;
    AssetRef<Material> skyBox;
    AssetRef<Material> waterMaterial;
    static void Describe(FieldList<StageStyle>& f);
  };

  struct BackgroundPreset {
    bool disableWater = false;
    static void Describe(FieldList<BackgroundPreset>& f);
  };

  struct LocationPreset {
    LocationType locationType = LocationType::Classic;
    EnemyPreset enemyPreset;
    HostagePreset hostagePreset;
    StageStyle stageStyle;
    BackgroundPreset backgroundPreset;
    static void Describe(FieldList<LocationPreset>& f);
  };

  // Forces applied to a character by a hit.
  struct EnemyForce {
    float bodyForceUp = 0;
    float bodyForce = 0;
    float headForceUp = 0;
    float headForce = 0;
    float otherBodyForce = 0;
    static void Describe(FieldList<EnemyForce>& f);
  };

  struct CameraPreset {
    Vec3 position;
    Vec3 feverModeCamera;
    Vec3 rotation;  // Euler degrees
    static void Describe(FieldList<CameraPreset>& f);
  };

  bool debug = false;           // shows the developer panel
  bool hostageGodMode = false;  // hostages ignore every hit
  // The level setup takes the Moon location's enemy preset for its classic
  // enemies, whatever the stage's location.
  bool debugImposter = false;
  float moveDuration = 0;          // s, the avatar's straight move between waypoints
  float cameraRotationSmooth = 0;  // s, camera rotation smoothing while it has no target
  float shellSpeed = 0;            // impulse of a thrown knife
  float delayThrow = 0;            // s, from the throw animation to the knife's release
  // Easing of the ping-pong slow motion: rises from 0 to 1 and falls back to 0.
  AnimationCurve SlowMotionCurve;
  LayerMask pierceMask = 0;          // where a knife sticks
  LayerMask hitMask = 0;             // contacts that count as hits for knives and shells
  LayerMask wallMask = 1u << 10;     // walls a hit enemy can be nailed to
  float shellRotateSpeed = 0;        // s per full spin of a flying knife
  float speedRgEnemy = 0;            // an enemy's starting speedRgMove and currentSpeed
  float speedEnemyMove = 0;          // an enemy's starting walking speed
  float rangeCheckGround = 0;        // length of an enemy's ground probe
  LayerMask groundMask = 0;          // what that probe finds
  EnemyForce enemyForce;
  float dynamiteForce = 0;
  float dynamiteRadius = 0;
  TemplateRef BoosterOnlyHeadshotsFire;  // particle system put on a knife while auto-aim is on
  TemplateRef BoosterFrostExplosion;     // a frozen enemy shattering
  std::vector<TemplateRef> hitParticles;
  std::vector<Color> debugEnemyColors;   // offered by the developer panel
  std::vector<CameraPreset> presets;     // camera placements offered by the developer panel
  AssetRef<Sprite> vipSlotBackground;    // background of the VIP item's shop slot
  std::vector<LocationPreset> locationPresets;  // one per location type

  static void Describe(FieldList<Settings>& f);
};

using SettingsAsset = Settings;

// "Classic", "City", ...; a value outside the enumeration gives its number in
// decimal ("7").
std::string LocationTypeName(Settings::LocationType type);

// The first preset for `type`, or null. LoadSettings refuses a file without one
// for every location type, so null means an unchecked Settings.
const Settings::LocationPreset* FindLocationPreset(const Settings& settings, Settings::LocationType type);

// Where the game's settings asset lives.
inline constexpr std::string_view kSettingsPath = "settings/settings";

// Reads the settings asset at `path` (a resource path). Besides the field rules of
// data assets (Assets::ReadData), every location type must have a preset in
// locationPresets; a second preset for the same type is unused and warned about.
LoadResult<Settings> LoadSettings(const Assets& assets, std::string_view path = kSettingsPath);

}  // namespace kp
