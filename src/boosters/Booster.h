#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "avatar/WeaponMode.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/AssetRef.h"
#include "platform/assets/LoadResult.h"
#include "platform/math/Vec3.h"
#include "platform/scene/FieldList.h"

namespace kp {

class Assets;
struct Sprite;

// A special weapon that replaces or changes the knife for a stage end or two
// (a data asset under assets/boosters/). Its asset name, the file's name, is
// its identity and storage key; boosterName is only what the player reads.
struct Booster {
  WeaponMode weaponMode = WeaponMode::default_throw;
  // Keeps the knife: back to the plain knife, heads aimed at automatically and
  // the knives on fire. No other field is used then.
  bool autoAim = false;
  float animationAttackSpeed = 1;  // the hands' "Attack speed"
  float animationRunSpeed = 1;     // the hands' "Run speed"
  // Local pose given to the hands (weapon_shot, boss_kill_cutscene) or to the
  // weapon model (crossbow). Euler degrees.
  Vec3 weaponPosition;
  Vec3 weaponEuler;
  // Local position of a shell spawned under its holder.
  Vec3 shellPosition;
  // Controller of the hands' animator, or of the weapon's own (hands_shot, crossbow).
  std::shared_ptr<const AnimatorController> animations;
  // The weapon model (weapon_shot, hands_shot, boss_kill_cutscene, crossbow).
  // hands_shot and crossbow models hold a "shellSpawnPoint"; the others a first
  // child holding "Bullet start (no rename)".
  TemplateRef weaponPrefab;
  TemplateRef shellPrefab;  // what is fired or thrown; carries an IShell
  std::string boosterName;  // display name and timer name; unique in the catalogue
  AssetRef<Sprite> boosterIcon;
  AssetRef<Sprite> boosterBackground;

  // --- Not authored: the file's name, set by LoadBooster. ---
  std::string assetName;

  static void Describe(FieldList<Booster>& f);
};

// The asset name of the booster a VIP skin arms; dropped when another skin is chosen.
inline constexpr std::string_view kVipBoosterName = "Vip";

// Reads the booster at `path` ("boosters/Bazooka") and names it after the
// file: boosters are told apart by assetName.
LoadResult<std::shared_ptr<const Booster>> LoadBooster(const Assets& assets, std::string_view path);

}  // namespace kp
