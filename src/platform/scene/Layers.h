#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kp {

// A 32-bit set of layers, bit i for layer i.
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;

// The project's table of 32 layer names and its tags. Numbers used by the game
// come from here; authored files name layers and tags, never numbers.
class LayerTable {
 public:
  LayerTable();  // the built-in names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI"

  // -1 for an unknown name.
  int NameToLayer(std::string_view name) const;
  // Empty for an unnamed or out-of-range layer.
  const std::string& LayerToName(int layer) const;
  // Unknown names add nothing (and log a warning).
  LayerMask GetMask(std::initializer_list<std::string_view> names) const;
  LayerMask GetMask(const std::vector<std::string>& names) const;
  void SetLayerName(int layer, std::string name);

  bool HasTag(std::string_view tag) const;
  void AddTag(std::string tag);
  const std::vector<std::string>& tags() const { return tags_; }

 private:
  std::array<std::string, 32> names_;
  std::vector<std::string> tags_;
};

}  // namespace kp
