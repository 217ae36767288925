#include "platform/ui/LayoutUtility.h"

#include <climits>

#include "platform/math/Mathf.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace kp {

namespace {

template <class F>
float Property(const RectTransform& rect, F&& get) {
  float value = 0;
  int best = INT_MIN;
  for (ILayoutElement* e : rect.gameObject()->GetComponents<ILayoutElement>()) {
    const auto* c = dynamic_cast<const Component*>(e);
    if (c && !c->enabled()) continue;
    const int priority = e->layoutPriority();
    if (priority < best) continue;
    const float v = get(*e);
    if (v < 0) continue;
    if (priority > best) {
      value = v;
      best = priority;
    } else if (v > value) {
      value = v;
    }
  }
  return value;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
  return axis == 0 ? Property(rect, [](const ILayoutElement& e) { return e.minWidth(); })
                   : Property(rect, [](const ILayoutElement& e) { return e.minHeight(); });
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
  const float preferred = axis == 0 ? Property(rect, [](const ILayoutElement& e) { return e.preferredWidth(); })
                                    : Property(rect, [](const ILayoutElement& e) { return e.preferredHeight(); });
  return Mathf::Max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
  return axis == 0 ? Property(rect, [](const ILayoutElement& e) { return e.flexibleWidth(); })
                   : Property(rect, [](const ILayoutElement& e) { return e.flexibleHeight(); });
}

}  // namespace kp
