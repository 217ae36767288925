#pragma once

#include "platform/math/Vec2.h"
#include "platform/scene/Handle.h"
#include "platform/ui/UiRaycast.h"

namespace kp {

class SceneObject;

// The primary pointer as the UI's event handlers see it. Positions are screen
// pixels, origin bottom-left.
struct PointerEventData {
  Vec2 position;
  // Movement since the last frame.
  Vec2 delta;
  Vec2 pressPosition;
  // The object that took the press (a pointer-down or click handler), the
  // object actually under the press, and the object receiving drag events.
  Handle<SceneObject> pointerPress;
  Handle<SceneObject> rawPointerPress;
  Handle<SceneObject> pointerDrag;
  UiRaycastResult pointerCurrentRaycast;
  UiRaycastResult pointerPressRaycast;
  // A release over pointerPress clicks it; a drag that begins elsewhere cancels that.
  bool eligibleForClick = false;
  bool dragging = false;
  // False: the drag begins with the first movement, not after dragThreshold.
  bool useDragThreshold = true;
};

}  // namespace kp
