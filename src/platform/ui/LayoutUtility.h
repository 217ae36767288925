#pragma once

namespace kp {

class RectTransform;

// What the components of an element ask of the layout (see ILayoutElement.h),
// per axis (0 horizontal, 1 vertical); 0 where nothing is said. The preferred
// size is never below the minimum.
namespace LayoutUtility {
struct Sizes {
  float min = 0;
  float preferred = 0;
  float flexible = 0;
};
// All three at once (one look at the element's components).
Sizes GetSizes(const RectTransform& rect, int axis);
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
}  // namespace LayoutUtility

}  // namespace kp
