#pragma once

#include <string>
#include <string_view>

namespace kp {

// The name of a data asset: its resource path's last part ("boosters/Vip" is "Vip").
inline std::string AssetNameOf(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace kp
