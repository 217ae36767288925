#pragma once

#include "platform/math/Vec2.h"
#include <array>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

// Sits on a canvas's object and sets how many screen pixels one canvas unit
// covers. With ScaleWithScreenSize a screen laid out for referenceResolution
// fills any screen: the factor is a blend in log space between the width ratio
// (matchWidthOrHeight 0) and the height ratio (1), so a portrait layout keeps
// its proportions on a screen of another aspect.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  friend constexpr std::array<EnumName<ScaleMode>, 2> EnumNames(ScaleMode) {
    return {{{"ConstantPixelSize", ScaleMode::ConstantPixelSize}, {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}}};
  }

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  // ConstantPixelSize: pixels per canvas unit.
  float scaleFactor = 1;
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0;

  // Pixels per canvas unit for a screen (or camera view) of that size.
  float ScaleFactorFor(Vec2 screenPixels) const;

  static void Describe(FieldList<CanvasScaler>& f) {
    f.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("scaleFactor", &CanvasScaler::scaleFactor)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  }
};

}  // namespace kp
