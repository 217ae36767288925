#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/LoadResult.h"
#include "platform/scene/FieldList.h"
#include "shop/ISkin.h"

namespace kp {

class Assets;

// A knife skin as authored data: the template and the extra assets, named
// after its file ("skins/vip" is the skin "vip").
struct KnifeSkin : ISkin {
  std::string name;
  TemplateRef skinPrefab;
  std::vector<std::string> additionalData;  // resource paths by index

  std::string GetName() const override { return name; }
  TemplateRef GetPrefab() const override { return skinPrefab; }
  std::string GetAdditionalData(int dataIndex) const override;

  static void Describe(FieldList<KnifeSkin>& f);
};

// Reads the skin at `path`; its name is the file's name unless the file gives one.
LoadResult<std::shared_ptr<const KnifeSkin>> LoadKnifeSkin(const Assets& assets, std::string_view path);

}  // namespace kp
