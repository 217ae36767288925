#pragma once

#include <string_view>

#include "platform/assets/LoadResult.h"
#include "platform/scene/FieldList.h"

namespace kp {

class Assets;

// A single authored asset that is plain data, not an object tree: one JSON object
// whose members are the described fields of a designer struct, read with the same
// field rules as templates (FieldTraits.h). "settings/settings" reads
// settings/settings.json under the assets root.
//
// Members the file leaves out keep the struct's in-class defaults; unknown members
// and "//" comments are skipped (unknown ones with a warning naming the file and
// pointer). Scene references cannot be authored here: a data asset belongs to no
// scene. A malformed file gives one error naming the file, the JSON pointer and
// what was expected.

// Reads `path` into `target`, an object of the type `fields` describes. `owner`
// names that type in warnings. On an error `target` may be partly read.
LoadResult<void> ReadDataAsset(const Assets& assets, std::string_view path, const FieldListBase& fields, void* target,
                               std::string_view owner);

template <Describable T>
LoadResult<T> LoadDataAsset(const Assets& assets, std::string_view path, std::string_view owner = {}) {
  T value{};
  LoadResult<void> read = ReadDataAsset(assets, path, FieldListOf<T>(), &value, owner);
  if (!read) return read.error();
  return value;
}

}  // namespace kp
