#pragma once

namespace kp {

// How fog thickens with the distance d from the camera (f is the share of the
// object's own colour left).
enum class FogMode {
  Linear,              // f = (end - d) / (end - start)
  Exponential,         // f = exp(-density * d)
  ExponentialSquared,  // f = exp(-(density * d)^2)
};

}  // namespace kp
