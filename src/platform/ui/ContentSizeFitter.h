#pragma once

#include "platform/scene/Component.h"
#include "platform/ui/ILayoutController.h"

namespace kp {

// Sizes its own rectangle to what its content asks (a label's text, a layout
// group's children), per axis.
class ContentSizeFitter : public Component, public ILayoutController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  bool controlsSelf() const override { return true; }

 private:
  void Fit(int axis);
};

}  // namespace kp
