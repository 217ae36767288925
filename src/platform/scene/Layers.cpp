/*
 * Maps layer names to bit positions and back through a fixed array of 32 strings, and keeps a
 * separate growing list of tags. Both mask builders go through NameToLayer, so renaming a slot
 * affects later lookups while masks already computed keep their bits.
 */
#include "platform/scene/Layers.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace kp {

LayerTable::LayerTable() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  tags_ = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
}

int LayerTable::NameToLayer(std::string_view name) const {
  // Unnamed slots hold empty strings, so without this check an empty name would match slot 3 of
  // the initial table.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& LayerTable::LayerToName(int layer) const {
  // The function returns a reference, so the out-of-range case needs a string that outlives the
  // call.
  static const std::string empty;
  if (layer < 0 || layer > 31) return empty;
  return names_[static_cast<size_t>(layer)];
}

LayerMask LayerTable::GetMask(std::initializer_list<std::string_view> names) const {
  // For "Water" and "UI" the result is (1 << 4) | (1 << 5), which is 48.
  LayerMask mask = 0;
  for (std::string_view n : names) {
    int layer = NameToLayer(n);
    if (layer < 0)
      LogWarning("layer mask: no layer is named '{}'", n);
    else
      mask |= 1u << layer;
  }
  return mask;
}

LayerMask LayerTable::GetMask(const std::vector<std::string>& names) const {
  LayerMask mask = 0;
  for (const std::string& n : names) mask |= GetMask({std::string_view(n)});
  return mask;
}

void LayerTable::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer > 31) {
    LogWarning("layer {} is outside 0..31; '{}' not named", layer, name);
    return;
  }
  names_[static_cast<size_t>(layer)] = std::move(name);
}

bool LayerTable::HasTag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void LayerTable::AddTag(std::string tag) {
  if (!HasTag(tag)) tags_.push_back(std::move(tag));
}

}  // namespace kp
