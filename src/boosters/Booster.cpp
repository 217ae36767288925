/*
 * Lists the fields of a booster asset and turns such an asset into a shared, read-only booster.
 */
#include "boosters/Booster.h"

#include "boosters/AssetName.h"
#include "platform/assets/Assets.h"

namespace kp {

void Booster::Describe(FieldList<Booster>& f) {
  // assetName has no entry, so it stays empty until LoadBooster derives it from the path.
  f.Field("weaponMode", &Booster::weaponMode)
      .Field("autoAim", &Booster::autoAim)
      .Field("animationAttackSpeed", &Booster::animationAttackSpeed)
      .Field("animationRunSpeed", &Booster::animationRunSpeed)
      .Field("weaponPosition", &Booster::weaponPosition)
      .Field("weaponEuler", &Booster::weaponEuler)
      .Field("shellPosition", &Booster::shellPosition)
      .Field("animations", &Booster::animations)
      .Field("weaponPrefab", &Booster::weaponPrefab)
      .Field("shellPrefab", &Booster::shellPrefab)
      .Field("boosterName", &Booster::boosterName)
      .Field("boosterIcon", &Booster::boosterIcon)
      .Field("boosterBackground", &Booster::boosterBackground);
}

LoadResult<std::shared_ptr<const Booster>> LoadBooster(const Assets& assets, std::string_view path) {
  LoadResult<Booster> loaded = assets.LoadData<Booster>(path, "Booster");
  // A failed read is passed on with its own error; no half-filled booster is returned.
  if (!loaded) return loaded.error();
  auto booster = std::make_shared<Booster>(std::move(loaded.value()));
  // Set while the object is still mutable, as the return makes it const. "boosters/Bazooka" gives
  // "Bazooka".
  booster->assetName = AssetNameOf(path);
  return std::shared_ptr<const Booster>(std::move(booster));
}

}  // namespace kp
