#pragma once

#include <string>

#include "platform/assets/AssetRef.h"

namespace kp {

// A skin as the game outside the shop sees it: a name, the template the weapon
// puts in the hand, and extra authored assets by index.
class ISkin {
 public:
  virtual ~ISkin() = default;

  // The identity used everywhere, storage included. A name containing "vip"
  // marks the VIP skin.
  virtual std::string GetName() const = 0;
  // What the weapon handler spawns; empty when the skin has none.
  virtual TemplateRef GetPrefab() const = 0;
  // Resource path of the extra asset at `dataIndex`, or "" when there is none.
  // Index 0: the skin's picture on the skin-progress bar; index 1: for a VIP
  // skin, the booster it arms.
  virtual std::string GetAdditionalData(int dataIndex) const = 0;
};

// Index of the VIP skin's booster among its additional data.
inline constexpr int kSkinBoosterData = 1;

}  // namespace kp
