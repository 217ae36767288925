/*
 * Reduces what the layout elements on one object ask for to a single minimum, preferred and
 * flexible size. Each of the three is picked separately, so they may come from different
 * components.
 */
#include "platform/ui/LayoutUtility.h"

#include <climits>

#include "platform/math/Mathf.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace kp {

namespace {

// The value the highest priority that says something gives; ties take the largest.
struct Pick {
  float value = 0;
  int best = INT_MIN;
  // A negative value means nothing is given and leaves lower priorities in force. Offers of 50 at
  // priority 0, 30 and 40 at priority 1 and -1 at priority 2 end with 40.
  void Offer(float v, int priority) {
    if (v < 0 || priority < best) return;
    if (priority > best) {
      value = v;
      best = priority;
    } else if (v > value) {
      value = v;
    }
  }
};

}  // namespace

LayoutUtility::Sizes LayoutUtility::GetSizes(const RectTransform& rect, int axis) {
  Pick min, preferred, flexible;
  for (ILayoutElement* e : rect.gameObject()->GetComponents<ILayoutElement>()) {
    const auto* c = dynamic_cast<const Component*>(e);
    if (c && !c->enabled()) continue;
    const int priority = e->layoutPriority();
    if (axis == 0) {
      min.Offer(e->minWidth(), priority);
      preferred.Offer(e->preferredWidth(), priority);
      flexible.Offer(e->flexibleWidth(), priority);
    } else {
      min.Offer(e->minHeight(), priority);
      preferred.Offer(e->preferredHeight(), priority);
      flexible.Offer(e->flexibleHeight(), priority);
    }
  }
  // The picks are independent, so a minimum of 60 can meet a preferred size of 40; the preferred
  // size is then raised to 60.
  return {min.value, Mathf::Max(min.value, preferred.value), flexible.value};
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) { return GetSizes(rect, axis).min; }
float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) { return GetSizes(rect, axis).preferred; }
float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) { return GetSizes(rect, axis).flexible; }

}  // namespace kp
