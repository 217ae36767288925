#pragma once

#include "platform/event/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerHandlers.h"

namespace kp {

// Pointer events of its object as multicast events, for behaviour bound in a
// scene (a chest's pointer-down, a shop strip's drag paging).
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  Event<const PointerEventData&> onPointerDown;
  Event<const PointerEventData&> onPointerUp;
  Event<const PointerEventData&> onPointerClick;
  Event<const PointerEventData&> onBeginDrag;
  Event<const PointerEventData&> onDrag;
  Event<const PointerEventData&> onEndDrag;

  void OnPointerDown(const PointerEventData& d) override { onPointerDown.Raise(d); }
  void OnPointerUp(const PointerEventData& d) override { onPointerUp.Raise(d); }
  void OnPointerClick(const PointerEventData& d) override { onPointerClick.Raise(d); }
  void OnBeginDrag(const PointerEventData& d) override { onBeginDrag.Raise(d); }
  void OnDrag(const PointerEventData& d) override { onDrag.Raise(d); }
  void OnEndDrag(const PointerEventData& d) override { onEndDrag.Raise(d); }
};

}  // namespace kp
