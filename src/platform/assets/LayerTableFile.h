#pragma once

#include <filesystem>

#include "platform/assets/LoadResult.h"

namespace kp {

class LayerTable;

// Reads the project's layer and tag table (settings/layers.json):
//   {"layers": {"0": "Default", "8": "Player", ...}, "tags": ["Untagged", "Player", ...]}
// Every layer number 0..31 not in the file becomes unnamed; the tags are added
// to the table's. On an error `table` is left as it was.
LoadResult<void> LoadLayerTable(const std::filesystem::path& file, LayerTable& table);

}  // namespace kp
