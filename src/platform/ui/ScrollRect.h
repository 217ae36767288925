#pragma once

#include <array>

#include "platform/event/Event.h"
#include "platform/math/Vec2.h"
#include "platform/render/Rect.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/ui/PointerHandlers.h"

namespace kp {

class RectTransform;

// A view onto a larger content that the pointer drags; released, the content
// keeps moving and slows down (inertia), and springs back inside the view when
// dragged past its edges (Elastic). Works in real time: a paused game still
// scrolls. The content should be a child of the viewport (or of this object),
// with no scale between them.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  friend constexpr std::array<EnumName<MovementType>, 3> EnumNames(MovementType) {
    return {{{"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic}, {"Clamped", MovementType::Clamped}}};
  }

  Handle<RectTransform> content;
  // The visible area; this object's rectangle when empty.
  Handle<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  // Seconds the content takes to spring back (Elastic).
  float elasticity = 0.1f;
  bool inertia = true;
  // The share of the speed left after one second of coasting.
  float decelerationRate = 0.135f;
  // The normalised position after each change of it.
  Event<Vec2> onValueChanged;

  // Canvas units per second.
  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool isDragging() const { return dragging_; }

  // 0 at the left / bottom end of the content, 1 at the right / top end.
  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 position);

  void LateUpdate() override;
  void OnDisable() override;
  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;

  static void Describe(FieldList<ScrollRect>& f);

 private:
  RectTransform* viewRect() const;
  void UpdateBounds();
  Vec2 CalculateOffset(Vec2 delta) const;
  void SetContentAnchoredPosition(Vec2 position);

  Rect viewBounds_;
  Rect contentBounds_;
  Vec2 velocity_;
  Vec2 pointerStartLocal_;
  Vec2 contentStart_;
  Vec2 previousPosition_;
  bool dragging_ = false;
  bool hasPrevious_ = false;
};

}  // namespace kp
