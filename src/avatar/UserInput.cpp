/*
 * Reads the pointer once per frame and raises events for whichever gestures have listeners.
 * ProcessInput runs the aimed tap first, even between attempts; the other gestures follow only
 * while the game runs and after an optional swallowed first release. The steps keep their state
 * between frames in the component's fields, with the press position and time recorded on the frame
 * of the press and compared later.
 */
#include "avatar/UserInput.h"

#include "core/User.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Ray.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRaycast.h"
#include "ui/UIManager.h"

namespace kp {

namespace {

constexpr float kTapRadius = 0.2f;  // units: the sphere cast along the tap ray
constexpr float kSkyDistance = 100;  // units along the ray when nothing is hit
constexpr float kHoldSeconds = 1;  // a press this long is a hold
constexpr float kSwipeSeconds = 0.5f;  // level time from press to release
constexpr float kSwipePixels = 200;  // horizontal travel beyond this

}  // namespace

void UserInput::Describe(FieldList<UserInput>& f) {
  f.Field("doubleFirstActivate", &UserInput::doubleFirstActivate)
      .Field("HideTutorialOnClick", &UserInput::HideTutorialOnClick)
      .Field("inputLayerMask", &UserInput::inputLayerMask);
}

void UserInput::ClearAllEvents() {
  onSwipe.Clear();
  onTap.Clear();
  onJoystick.Clear();
}

bool UserInput::isTouchHoverUI() const {
  const Input* input = engine()->GetSystem<Input>();
  if (!input) return false;
  return !UiRaycast::RaycastAll(*scene(), input->pointerPosition()).empty();
}

Input* UserInput::FindInput() {
  Input* input = engine()->GetSystem<Input>();
  // A missing input system is tried again every frame but logged once.
  if (!input && !warnedNoInput_) {
    warnedNoInput_ = true;
    LogWarning("UserInput \"{}\": the engine has no input; the pointer is ignored", gameObject()->name());
  }
  return input;
}

void UserInput::ProcessInput() {
  Input* input = FindInput();
  if (!input) return;

  // Aiming works even between attempts (the listener decides what a throw means).
  if (!onTapPosition.Empty()) TapPositionStep(*input);

  // Everything below belongs to a running attempt; the aimed tap above has already been handled.
  const User* user = User::instance.get();
  if (!user || !user->gameIsRunning) return;

  if (doubleFirstActivate && !activateInput) {
    // The frame of the swallowed release returns as well, so that release cannot finish a swipe.
    // The gestures start on the next frame. The aimed tap is not held back by this.
    if (input->pointerReleasedThisFrame()) activateInput = true;
    return;
  }

  // HideTutorialOnClick: the tutorial hints have no screen yet, so there is
  // nothing to hide on a release.

  if (!onTap.Empty()) TapStep(*input);
  if (!onSwipe.Empty()) SwipeStep(*input);
  if (!onJoystick.Empty()) JoystickStep(*input);
  if (!onHoverTouch.Empty()) DragStep(*input);
}

void UserInput::TapPositionStep(const Input& input) {
  // Adding stops once the limit is reached, so the value ends at most one frame's time above 1 s.
  if (input.pointerHeld() && timer < kHoldSeconds) timer += time().deltaTime();
  if (!input.pointerReleasedThisFrame() || isTouchHoverUI()) return;

  const User* user = User::instance.get();
  const Camera* camera = (user && user->UIManager) ? user->UIManager->mainCamera.get() : nullptr;
  if (!camera) {
    if (!warnedNoCamera_) {
      warnedNoCamera_ = true;
      LogWarning("UserInput \"{}\": no main camera to aim a tap through; taps are ignored", gameObject()->name());
    }
    return;
  }

  const Ray ray = camera->ScreenPointToRay(input.pointerPosition());
  // Read before the reset on the next line: a press of 1.2 s is a hold, one of 0.3 s is not, and
  // the next press counts from 0.
  const bool isHold = timer >= kHoldSeconds;
  timer = 0;
  RaycastHit hit;
  const PhysicsWorld* world = PhysicsWorld::Of(*engine());
  // The sphere makes aiming forgiving: a ray that passes an object at less than 0.2 units still
  // hits it.
  if (world && world->SphereCast(ray, kTapRadius, hit, Mathf::Infinity, inputLayerMask)) {
    onTapPosition.Raise(hit.point, isHold, hit.collider);
  } else {
    // Into the sky: a point far along the ray, thrown at as a hold.
    onTapPosition.Raise(ray.GetPoint(kSkyDistance), true, nullptr);
  }
}

void UserInput::TapStep(const Input& input) {
  if (input.pointerHeld()) onTap.Raise();
}

void UserInput::SwipeStep(const Input& input) {
  const Vec2 position = input.pointerPosition();
  // The press is recorded first and judged at the release, so the frames in between do nothing
  // here.
  if (input.pointerPressedThisFrame()) {
    swipeLastInputPosition = Vec3{position.x, position.y, 0};
    touchTime = static_cast<float>(time().timeSinceLevelLoad());
  }
  if (!input.pointerReleasedThisFrame()) return;
  // A release after exactly 0.5 s is already too late.
  if (static_cast<float>(time().timeSinceLevelLoad()) - touchTime >= kSwipeSeconds) return;
  // Pressed at x = 300, a release at 520 is a swipe to the right (320 > 300), while 480 is none
  // (280). Vertical travel is not looked at.
  if (position.x - kSwipePixels > swipeLastInputPosition.x) onSwipe.Raise(true);
  else if (position.x + kSwipePixels < swipeLastInputPosition.x) onSwipe.Raise(false);
}

void UserInput::JoystickStep(const Input& input) {
  if (input.pointerPressedThisFrame()) joystickLastInputPosition = input.pointerPosition();
  // The offset from the press point is in pixels and is cut to length 1: 30 right and 40 up gives
  // (0.6, 0.8). Almost any movement is therefore full deflection. Without a press, listeners get
  // an inactive zero every frame.
  if (input.pointerHeld())
    onJoystick.Raise(true, Vec2::ClampMagnitude(input.pointerPosition() - joystickLastInputPosition, 1));
  else
    onJoystick.Raise(false, Vec2::zero);
}

void UserInput::DragStep(const Input& input) {
  if (input.pointerPressedThisFrame()) joystickLastInputPosition = input.pointerPosition();
  if (input.pointerHeld()) {
    const Vec2 position = input.pointerPosition();
    onHoverTouch.Raise(true, position - joystickLastInputPosition);
    // Moving the reference along makes the value a change per frame: a press at x = 100 followed
    // by 104 and 110 raises 0, 4 and 6.
    joystickLastInputPosition = position;
  } else {
    onHoverTouch.Raise(false, Vec2::zero);
  }
}

}  // namespace kp
