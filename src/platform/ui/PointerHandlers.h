#pragma once

namespace kp {

struct PointerEventData;

// Interfaces a component implements to receive the pointer's UI events. Each
// event goes to the first object, from the one under the pointer up through
// its parents, that has an enabled component implementing the interface, and
// to every such component of that object. The order within a frame: down (on
// the press), initialize-potential-drag, then begin drag and drag (once the
// pointer has moved dragThreshold pixels; a drag taken by another object sends
// up to the pressed one and cancels its click), then up, click (when released
// over the object that took the press) and end drag.

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};

// On the press, to the object that would receive the drag (a scroll view
// stops its momentum; a slider clears useDragThreshold to follow at once).
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& data) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& data) = 0;
};

}  // namespace kp
