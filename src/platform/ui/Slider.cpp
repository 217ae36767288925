/*
 * Keeps a number within limits, converts it to and from a 0..1 fraction, and moves a fill and a
 * handle to match. Pointer input runs through UpdateDrag, SetNormalizedValue and Set, which stores
 * the value and raises the event; the visuals follow later, when OnCanvasUpdate reads the value
 * back. Both directions of travel apply the same axis and reversal, so they must change together.
 */
#include "platform/ui/Slider.h"

#include "platform/math/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace kp {

int Slider::axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }

bool Slider::reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }

float Slider::Clamp(float v) const {
  // The limits may be given in descending order, so they are sorted before clamping.
  const float lo = Mathf::Min(minValue, maxValue);
  const float hi = Mathf::Max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers ? Mathf::Round(v) : v;
}

float Slider::value() const { return Clamp(value_); }

void Slider::Set(float v, bool notify) {
  // The old value is read through the current limits. If 5 is stored and maxValue has dropped to
  // 3, setting 3 compares 3 with 3 and raises nothing.
  const float old = value();
  value_ = Clamp(v);
  if (notify && value_ != old) onValueChanged.Raise(value_);
}

float Slider::normalizedValue() const {
  if (Mathf::Approximately(minValue, maxValue)) return 0;
  return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::SetNormalizedValue(float n) { SetValue(Mathf::Lerp(minValue, maxValue, n)); }

void Slider::OnCanvasUpdate() {
  Selectable::OnCanvasUpdate();
  const float n = normalizedValue();
  const int a = axis();
  if (RectTransform* fill = fillRect.get()) {
    auto* fillImage = fill->GetComponent<Image>();
    Vec2 min{0, 0};
    Vec2 max{1, 1};
    // A filled image shows the fraction itself, so its rectangle keeps the full anchors; shrinking
    // them too would apply the fraction twice.
    if (fillImage && fillImage->type == Image::Type::Filled) {
      fillImage->fillAmount = n;
    } else if (reversed()) {
      // Reversed, the fill grows from the far end: at 0.25 it spans 0.75 to 1.
      min[a] = 1 - n;
    } else {
      max[a] = n;
    }
    fill->SetAnchors(min, max);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vec2 min{0, 0};
    Vec2 max{1, 1};
    min[a] = max[a] = reversed() ? 1 - n : n;
    handle->SetAnchors(min, max);
  }
}

void Slider::UpdateDrag(const PointerEventData& data) {
  RectTransform* area = nullptr;
  // The handle's parent is preferred because the handle's anchors are fractions of that rectangle;
  // the handle itself moves and could not serve as a fixed scale.
  if (RectTransform* h = handleRect.get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, data.position, local)) return;
  const Rect r = area->rect();
  const int a = axis();
  const float size = r.size()[a];
  if (size <= 0) return;
  // Example: in an area from -50 to 50, a local position of 25 gives 0.75, or 0.25 when reversed.
  // Positions outside the area stick to its ends.
  const float t = Mathf::Clamp01((local[a] - r.min()[a]) / size);
  SetNormalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& data) {
  Selectable::OnPointerDown(data);
  if (isActiveAndEnabled() && IsInteractable()) UpdateDrag(data);
}

void Slider::OnDrag(const PointerEventData& data) {
  if (isActiveAndEnabled() && IsInteractable()) UpdateDrag(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) { data.useDragThreshold = false; }

void Slider::Describe(FieldList<Slider>& f) {
  f.Inherit<Selectable>()
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("direction", &Slider::direction)
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("value", &Slider::value_)
      .Field("onValueChanged", &Slider::onValueChanged);
}

}  // namespace kp
