#pragma once

#include "platform/scene/AuthoredEvent.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerHandlers.h"

namespace kp {

// Pointer events of its object as multicast events, for behaviour bound in a
// scene (a chest's pointer-down, a shop strip's drag paging). The event data
// is not handed on: authored calls take no value or a constant.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  AuthoredEvent<const PointerEventData&> onPointerDown;
  AuthoredEvent<const PointerEventData&> onPointerUp;
  AuthoredEvent<const PointerEventData&> onPointerClick;
  AuthoredEvent<const PointerEventData&> onBeginDrag;
  AuthoredEvent<const PointerEventData&> onDrag;
  AuthoredEvent<const PointerEventData&> onEndDrag;

  void OnPointerDown(const PointerEventData& d) override { onPointerDown.Raise(d); }
  void OnPointerUp(const PointerEventData& d) override { onPointerUp.Raise(d); }
  void OnPointerClick(const PointerEventData& d) override { onPointerClick.Raise(d); }
  void OnBeginDrag(const PointerEventData& d) override { onBeginDrag.Raise(d); }
  void OnDrag(const PointerEventData& d) override { onDrag.Raise(d); }
  void OnEndDrag(const PointerEventData& d) override { onEndDrag.Raise(d); }

  static void Describe(FieldList<EventTrigger>& f) {
    f.Field("onPointerDown", &EventTrigger::onPointerDown)
        .Field("onPointerUp", &EventTrigger::onPointerUp)
        .Field("onPointerClick", &EventTrigger::onPointerClick)
        .Field("onBeginDrag", &EventTrigger::onBeginDrag)
        .Field("onDrag", &EventTrigger::onDrag)
        .Field("onEndDrag", &EventTrigger::onEndDrag);
  }
};

}  // namespace kp
