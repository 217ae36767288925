#pragma once

#include "platform/event/Event.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Layers.h"

namespace kp {

class Collider;
class Input;

// Turns the primary pointer into the game's input events: a release aimed
// into the world, a held press, a horizontal swipe, a virtual joystick and a
// drag delta. Screen positions are pixels, origin bottom-left. Reads the
// engine's Input system; without one it does nothing.
class UserInput : public Component {
 public:
  // --- Authored. ---
  bool doubleFirstActivate = false;  // swallow the first release of an attempt
  bool HideTutorialOnClick = false;  // a release while the game runs hides the tutorial hints
  LayerMask inputLayerMask = kAllLayers;  // what the tap ray can hit

  // --- Events. The collider of onTapPosition is valid only during the raise. ---
  Event<bool> onSwipe;  // true to the right
  Event<Vec3, bool, Collider*> onTapPosition;  // point, isHold, hit collider or null
  Event<> onTap;  // every frame while held
  Event<bool, Vec2> onJoystick;  // active, direction (length at most 1)
  Event<bool, Vec2> onHoverTouch;  // active, pixels moved this frame

  // --- State. ---
  Vec3 swipeLastInputPosition;  // pointer at the last press (z unused)
  Vec2 joystickLastInputPosition;  // shared by the joystick and the drag
  bool activateInput = false;  // the swallowed first release has happened
  float touchTime = 0;  // level time of the last press, s
  float timer = 0;  // how long the current press has been held, s (stops near 1)

  // Drops the listeners of onSwipe, onTap and onJoystick; onTapPosition and
  // onHoverTouch keep theirs.
  void ClearAllEvents();
  // Some interface element lies under the pointer's current position.
  bool isTouchHoverUI() const;
  // One frame of input; run from Update.
  void ProcessInput();

  void Update() override { ProcessInput(); }

  static void Describe(FieldList<UserInput>& f);

 private:
  Input* FindInput();
  void TapPositionStep(const Input& input);
  void TapStep(const Input& input);
  void SwipeStep(const Input& input);
  void JoystickStep(const Input& input);
  void DragStep(const Input& input);

  bool warnedNoInput_ = false;
  bool warnedNoCamera_ = false;
};

}  // namespace kp
