#pragma once

namespace kp {

// A component that sets rectangles during the layout pass (see
// LayoutRebuilder.h): a layout group its children's, a fitter its own.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
  // Runs before the other controllers of its object (sizes itself first).
  virtual bool controlsSelf() const { return false; }
};

}  // namespace kp
