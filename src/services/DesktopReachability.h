#pragma once

#include "platform/services/Reachability.h"

namespace kp {

// A desktop is taken to be online unless told otherwise (--offline starts it at
// None; tests switch it).
class DesktopReachability final : public Reachability {
 public:
  explicit DesktopReachability(NetworkReachability value = NetworkReachability::Any) : value_(value) {}

  NetworkReachability Current() const override { return value_; }
  void Set(NetworkReachability value) { value_ = value; }

 private:
  NetworkReachability value_;
};

}  // namespace kp
