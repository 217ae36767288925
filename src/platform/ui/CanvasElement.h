#pragma once

namespace kp {

// A control whose look follows its state (a button's tint, a slider's fill, a
// toggle's checkmark): its canvas calls OnCanvasUpdate once it has laid out,
// before the pointer is handled and before it draws.
class ICanvasElement {
 public:
  virtual ~ICanvasElement() = default;
  virtual void OnCanvasUpdate() = 0;
};

}  // namespace kp
