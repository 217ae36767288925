#pragma once

#include <string>

#include "platform/scene/FieldTraits.h"

namespace kp {

class Template;

// An authored reference to an asset by resource path ("templates/enemy"),
// resolved lazily by whoever loads T (templates: Assets::Instantiate). The
// loader checks that the path stays inside the assets root; whether the asset
// exists is known only when it is loaded. Authored as a string or null.
template <class T>
struct AssetRef {
  std::string path;

  bool empty() const { return path.empty(); }
  friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

using TemplateRef = AssetRef<Template>;

template <class T>
struct FieldTraits<AssetRef<T>> {
  static void Read(FieldReader& reader, AssetRef<T>& value) { reader.ReadAssetPath(value.path); }
};

}  // namespace kp
