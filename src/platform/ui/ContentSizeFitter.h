#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/ui/ILayoutController.h"

namespace kp {

// Sizes its own rectangle to what its content asks (a label's text, a layout
// group's children), per axis.
class ContentSizeFitter : public Component, public ILayoutController {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  friend constexpr std::array<EnumName<FitMode>, 3> EnumNames(FitMode) {
    return {{{"Unconstrained", FitMode::Unconstrained}, {"MinSize", FitMode::MinSize}, {"PreferredSize", FitMode::PreferredSize}}};
  }

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override { Fit(0); }
  void SetLayoutVertical() override { Fit(1); }
  bool controlsSelf() const override { return true; }

  static void Describe(FieldList<ContentSizeFitter>& f) {
    f.Field("horizontalFit", &ContentSizeFitter::horizontalFit).Field("verticalFit", &ContentSizeFitter::verticalFit);
  }

 private:
  void Fit(int axis);
};

}  // namespace kp
