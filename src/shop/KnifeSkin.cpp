/*
 * Loads a knife skin from an asset path into a shared, read-only object and serves its extra
 * strings by index.
 */
#include "shop/KnifeSkin.h"

#include "boosters/AssetName.h"
#include "platform/assets/Assets.h"

namespace kp {

void KnifeSkin::Describe(FieldList<KnifeSkin>& f) {
  f.Field("name", &KnifeSkin::name)
      .Field("skinPrefab", &KnifeSkin::skinPrefab)
      .Field("additionalData", &KnifeSkin::additionalData);
}

std::string KnifeSkin::GetAdditionalData(int dataIndex) const {
  // An index below zero or past the end yields an empty string, not an error.
  if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= additionalData.size()) return {};
  return additionalData[static_cast<size_t>(dataIndex)];
}

LoadResult<std::shared_ptr<const KnifeSkin>> LoadKnifeSkin(const Assets& assets, std::string_view path) {
  LoadResult<KnifeSkin> loaded = assets.LoadData<KnifeSkin>(path, "KnifeSkin");
  if (!loaded) return loaded.error();
  // Built as a mutable object so that the name can still be filled in before callers get it as
  // const.
  auto skin = std::make_shared<KnifeSkin>(std::move(loaded.value()));
  if (skin->name.empty()) skin->name = AssetNameOf(path);
  return std::shared_ptr<const KnifeSkin>(std::move(skin));
}

}  // namespace kp
