#pragma once

#include <string_view>

namespace kp {

// Float properties a component lets clips animate (a renderer's material
// values, a UI element's colour or fill). Implemented by components; the
// animator asks the components of a curve's object, in order, when it binds a
// clip, and keeps the first one that knows the name.
class AnimatedProperties {
 public:
  virtual ~AnimatedProperties() = default;
  // An id for `property` that the calls below take, or -1 when this component
  // has no such property. Called when binding, not every frame.
  virtual int FindAnimatedFloat(std::string_view property) const = 0;
  // The current value (what the animator restores when it lets go).
  virtual float GetAnimatedFloat(int id) const = 0;
  virtual void SetAnimatedFloat(int id, float value) = 0;
};

}  // namespace kp
