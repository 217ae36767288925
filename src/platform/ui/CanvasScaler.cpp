/*
 * Computes the pixels per canvas unit, falling back to 1 when a size or factor it needs is not
 * positive.
 */
#include "platform/ui/CanvasScaler.h"

#include <cmath>

#include "platform/math/Mathf.h"

namespace kp {

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  // Ratios 2 and 0.5 have logs 1 and -1; matched at 0.5 they cancel, giving factor 1.
  return std::exp2(Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight));
}

}  // namespace kp
