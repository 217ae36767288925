#pragma once

#include <cstdint>

namespace kp {

// Names one listener of one event. Ids are never reused by the event that issued
// them; the default id names no listener.
struct ListenerId {
  std::uint64_t value = 0;

  explicit operator bool() const { return value != 0; }
  friend bool operator==(ListenerId, ListenerId) = default;
};

}  // namespace kp
