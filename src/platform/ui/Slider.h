#pragma once

#include <array>

#include "platform/scene/AuthoredEvent.h"
#include "platform/scene/Handle.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Selectable.h"

namespace kp {

class RectTransform;

// A value between minValue and maxValue shown by a fill (stretched from the
// start, or a filled image's fill amount) and a handle; pressing or dragging
// on it sets the value where the pointer is.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  friend constexpr std::array<EnumName<Direction>, 4> EnumNames(Direction) {
    return {{{"LeftToRight", Direction::LeftToRight}, {"RightToLeft", Direction::RightToLeft}, {"BottomToTop", Direction::BottomToTop}, {"TopToBottom", Direction::TopToBottom}}};
  }

  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  // The value is clamped to these (changing them re-clamps it).
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  AuthoredEvent<float> onValueChanged;

  float value() const;
  // Raises onValueChanged when the (clamped) value changes.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0..1 between minValue and maxValue.
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnCanvasUpdate() override;

  static void Describe(FieldList<Slider>& f);

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void UpdateDrag(const PointerEventData& data);
  int axis() const;
  bool reversed() const;

  float value_ = 0;
};

}  // namespace kp
