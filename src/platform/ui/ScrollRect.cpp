/*
 * Scrolls content inside a view by moving the content's anchored position. UpdateBounds measures
 * both rectangles in the view's space, CalculateOffset tells from those bounds how far a proposed
 * move must be corrected, and SetContentAnchoredPosition applies a position and measures again.
 * Dragging places the content from the point where the drag began; LateUpdate gathers velocity
 * from that movement and, once released, coasts or springs back. The bounds must match the
 * content's current position whenever an offset is computed.
 */
#include "platform/ui/ScrollRect.h"

#include <cmath>

#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace kp {

namespace {

// How far content dragged `overStretching` past an edge of a view of that size shows.
float RubberDelta(float overStretching, float viewSize) {
  // The result grows with the pull but stays below viewSize. For 100 past the edge of a 200 view,
  // 1 - 1 / 1.275 is about 0.216, so about 43 shows.
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view) return;
  viewBounds_ = view->rect();
  if (!c) {
    contentBounds_ = {};
    return;
  }
  // Both chains must be written before the matrices are read, or the bounds would come from old
  // positions.
  view->UpdateChain();
  c->UpdateChain();
  const Mat4 toView = view->transform()->worldToLocalMatrix() * c->transform()->localToWorldMatrix();
  Vec3 corners[4];
  c->GetLocalCorners(corners);
  Vec2 lo{Mathf::Infinity, Mathf::Infinity};
  Vec2 hi{Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  // All four corners are taken, so a rotated content still gets an upright box that encloses it.
  for (const Vec3& corner : corners) {
    const Vec3 p = toView.MultiplyPoint3x4(corner);
    lo = Vec2::Min(lo, {p.x, p.y});
    hi = Vec2::Max(hi, {p.x, p.y});
  }
  // Content smaller than the view acts as if it filled it, placed by its pivot.
  Vec2 size = hi - lo;
  Vec2 center = (lo + hi) * 0.5f;
  const Vec2 pivot = c->pivot();
  for (int a = 0; a < 2; ++a) {
    const float excess = viewBounds_.size()[a] - size[a];
    if (excess > 0) {
      // Shifting the centre keeps the pivot's side in place. Content from 0 to 100 with pivot 1 in
      // a 200 view has excess 100: the centre goes from 50 to 0 and the box becomes -100 to 100,
      // its top unchanged.
      center[a] -= excess * (pivot[a] - 0.5f);
      size[a] = viewBounds_.size()[a];
    }
  }
  contentBounds_ = {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

// delta is a move not yet made, measured from where contentBounds_ was taken. The result is what
// to add so that no gap shows at an edge; zero means the move is fine as it is.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Vec2 min = contentBounds_.min();
  Vec2 max = contentBounds_.max();
  if (horizontal) {
    min.x += delta.x;
    max.x += delta.x;
    const float maxOffset = viewBounds_.xMax() - max.x;
    const float minOffset = viewBounds_.xMin() - min.x;
    // With the view's left at -100 and the content's at -90 there is a gap of 10, and the offset
    // is -10. The small tolerance keeps rounding from counting as overshoot.
    if (minOffset < -0.001f)
      offset.x = minOffset;
    else if (maxOffset > 0.001f)
      offset.x = maxOffset;
  }
  if (vertical) {
    min.y += delta.y;
    max.y += delta.y;
    const float maxOffset = viewBounds_.yMax() - max.y;
    const float minOffset = viewBounds_.yMin() - min.y;
    if (maxOffset > 0.001f)
      offset.y = maxOffset;
    else if (minOffset < -0.001f)
      offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 position) {
  RectTransform* c = content.get();
  if (!c) return;
  const Vec2 current = c->anchoredPosition();
  // A locked axis keeps its current value, whatever the caller asked for.
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position != current) {
    c->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*data*/) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(const PointerEventData& data) {
  RectTransform* view = viewRect();
  if (!isActiveAndEnabled() || !content || !view) return;
  UpdateBounds();
  Vec2 local;
  // If the pointer's ray misses the view's plane there is no start point to measure from, so no
  // drag begins.
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, local)) return;
  pointerStartLocal_ = local;
  contentStart_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& data) {
  RectTransform* view = viewRect();
  if (!dragging_ || !isActiveAndEnabled() || !content || !view) return;
  Vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, local)) return;
  UpdateBounds();
  // Measured from the start of the drag rather than added up event by event, so the content comes
  // back under the pointer after it was held at an edge.
  Vec2 position = contentStart_ + (local - pointerStartLocal_);
  const Vec2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    // The offset has already brought the content to the edge; subtracting the rubber amount lets
    // part of the overshoot show. An offset of -100 in a 200 view leaves it about 43 past the
    // edge.
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.height);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData& /*data*/) { dragging_ = false; }

void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
  // Forgets the last position, so the first update after re-enabling neither derives a velocity
  // nor raises an event from an old one.
  hasPrevious_ = false;
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = time().unscaledDeltaTime();
  UpdateBounds();
  const Vec2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      if (movementType == MovementType::Elastic && offset[a] != 0) {
        float speed = velocity_[a];
        // The target is the edge, reached from the current speed, which SmoothDamp updates through
        // its reference argument. Speeds under 1 are zeroed so that the motion settles.
        position[a] = Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, Mathf::Infinity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity_[a] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, half a
        // second leaves about 0.37 of the speed, however many frames it took.
        velocity_[a] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
        position[a] += velocity_[a] * dt;
      } else {
        velocity_[a] = 0;
      }
    }
    // The bounds still belong to the content's old position here, so the whole step is passed as
    // the delta and cut back at the edge.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition());
    SetContentAnchoredPosition(position);
  }
  const Vec2 now = c->anchoredPosition();
  if (dragging_ && inertia && dt > 0 && hasPrevious_) {
    const Vec2 newVelocity = (now - previousPosition_) / dt;
    // Blends in the new speed to smooth out jumps between frames: 10 units in 0.02 s is 500 per
    // second, and from rest a blend of 0.2 gives 100.
    velocity_ = Vec2::Lerp(velocity_, newVelocity, dt * 10);
  }
  if (hasPrevious_ && now != previousPosition_) onValueChanged.Raise(normalizedPosition());
  // now was read before the event was raised, so a move made by a handler is reported by the next
  // LateUpdate.
  previousPosition_ = now;
  hasPrevious_ = true;
}

Vec2 ScrollRect::normalizedPosition() {
  UpdateBounds();
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    const float range = contentBounds_.size()[a] - viewBounds_.size()[a];
    // With the view's minimum at -100, the content's at -250 and sizes 200 and 500, this is 150 /
    // 300 = 0.5. Content that does not exceed the view has no range to divide by and reports 0 or
    // 1.
    out[a] = range > 0.001f ? (viewBounds_.min()[a] - contentBounds_.min()[a]) / range
                            : (viewBounds_.min()[a] > contentBounds_.min()[a] ? 1.0f : 0.0f);
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 target) {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  Vec2 position = c->anchoredPosition();
  for (int a = 0; a < 2; ++a) {
    const float range = contentBounds_.size()[a] - viewBounds_.size()[a];
    const float current = viewBounds_.min()[a] - contentBounds_.min()[a];
    // Moves by the gap between wanted and current scroll distance. In a range of 300 scrolled by
    // 150, target 0 adds 150 to the position, which lines up the left or bottom edges.
    position[a] -= target[a] * range - current;
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::Describe(FieldList<ScrollRect>& f) {
  f.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate);
}

}  // namespace kp
