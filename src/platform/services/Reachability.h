#pragma once

namespace kp {

enum class NetworkReachability { None, Any };

// Whether the device can reach the network now (by any route). Cheap to ask; main
// thread only.
class Reachability {
 public:
  virtual ~Reachability() = default;

  virtual NetworkReachability Current() const = 0;
  bool IsReachable() const { return Current() != NetworkReachability::None; }
};

}  // namespace kp
