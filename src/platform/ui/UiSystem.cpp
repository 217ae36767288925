/*
 * Drives the interface from OnFrameBegin: it updates the canvases, turns the pointer's press, hold
 * and release into handler calls, then sends typed text to the focused field. data_ carries one
 * press from ProcessPress through ProcessDrag to ProcessRelease, which clears its targets. A press
 * looks upward from the object hit to the nearest one with an enabled handler. Targets are kept as
 * handles because a handler may destroy objects between steps.
 */
#include "platform/ui/UiSystem.h"

#include <memory>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandlers.h"

namespace kp {

namespace {

// The first object from `start` up through its parents with an enabled
// component implementing I.
template <class I>
SceneObject* GetEventHandler(SceneObject* start) {
  for (SceneObject* o = start; o;) {
    for (I* handler : o->GetComponents<I>()) {
      // The handler interface is separate from Component, so a cross cast is needed to ask whether
      // it is enabled.
      auto* c = dynamic_cast<Component*>(handler);
      if (c && c->isActiveAndEnabled()) return o;
    }
    Transform* parent = o->transform()->parent();
    o = parent ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

// Calls `f` on every enabled component of `target` implementing I; a handler
// that destroys another one stops that one from being called.
template <class I, class F>
bool Execute(SceneObject* target, F&& f) {
  if (!target) return false;
  // The interface pointer cannot tell whether its object still lives, so a handle to the same
  // component travels with it.
  std::vector<std::pair<I*, Handle<Component>>> handlers;
  for (I* handler : target->GetComponents<I>()) {
    auto* c = dynamic_cast<Component*>(handler);
    if (c && c->isActiveAndEnabled()) handlers.emplace_back(handler, Handle<Component>(c));
  }
  for (auto& [handler, life] : handlers)
    if (life && life->isActiveAndEnabled()) f(*handler);
  // True when an enabled handler was found at the start, even if it was destroyed or disabled
  // before its turn.
  return !handlers.empty();
}

// Sends the event to the nearest handling object alone, not to handlers further up, and returns
// that object, or null if there is none.
template <class I, class F>
SceneObject* ExecuteHierarchy(SceneObject* start, F&& f) {
  SceneObject* target = GetEventHandler<I>(start);
  if (target) Execute<I>(target, f);
  return target;
}

}  // namespace

UiSystem::UiSystem(Engine& engine, Input& input) : engine_(&engine), input_(&input) {}

UiSystem* UiSystem::Of(const Engine& engine) { return engine.GetSystem<UiSystem>(); }

std::vector<UiRaycastResult> UiSystem::RaycastAll(Vec2 screen) const {
  return UiRaycast::RaycastAll(engine_->scene(), screen);
}

bool UiSystem::IsPointerOverUi() const { return !RaycastAll(input_->pointerPosition()).empty(); }

void UiSystem::SetFocusedField(InputField* field) {
  InputField* old = focused_.get();
  if (old == field) return;
  // Stored before the old field is deactivated, so code run by that call already sees the new
  // focus. The last line reads focused_ again instead of `field`, in case that call changed it.
  focused_ = field;
  if (old && old->isFocused()) old->DeactivateInputField();
  input_->SetTextInputActive(focused_.get() != nullptr);
}

void UiSystem::AddCanvas(Canvas* canvas) {
  for (const Handle<Canvas>& c : canvases_)
    if (c.get() == canvas) return;
  canvases_.emplace_back(canvas);
}

// Also drops handles whose canvas is already gone, so the list does not collect dead entries.
void UiSystem::RemoveCanvas(Canvas* canvas) {
  std::erase_if(canvases_, [&](const Handle<Canvas>& c) { return !c || c.get() == canvas; });
}

void UiSystem::UpdateCanvases() {
  if (!searchedCanvases_) {
    searchedCanvases_ = true;
    for (Canvas* canvas : engine_->scene().FindObjectsOfType<Canvas>())
      if (canvas->enabled()) AddCanvas(canvas);
  }
  // Updates may enable or disable canvases: walk a copy.
  scratchCanvases_ = canvases_;
  // State is checked at each turn, because an earlier update in this loop may have destroyed or
  // disabled a later canvas.
  for (const Handle<Canvas>& c : scratchCanvases_)
    if (Canvas* canvas = c.get(); canvas && canvas->isActiveAndEnabled() && canvas->isRootCanvas()) canvas->UpdateCanvas();
}

// Forgets the press, drag and focus together, so no gesture carries on after the unload:
// ProcessDrag does nothing until a new press sets pointerDrag.
void UiSystem::OnSceneUnloading() {
  data_ = PointerEventData{};
  focused_.Reset();
  input_->SetTextInputActive(false);
}

// With nothing under the pointer the result is empty, and callers read its gameObject as null.
UiRaycastResult UiSystem::FirstHit() {
  auto hits = RaycastAll(data_.position);
  return hits.empty() ? UiRaycastResult{} : std::move(hits.front());
}

void UiSystem::OnFrameBegin() {
  // An unchanged frame number since the last call means the Input has not advanced yet. The
  // warning is logged once.
  if (input_->frame() == lastInputFrame_ && !warnedOrder_) {
    warnedOrder_ = true;
    LogWarning("the UI system runs before the Input began its frame: add the Input to the engine first");
  }
  lastInputFrame_ = input_->frame();

  UpdateCanvases();

  const PointerState& pointer = input_->pointer();
  data_.delta = pointer.position - data_.position;
  data_.position = pointer.position;

  // A press and release within one frame both run, in that order. The drag step skips the press
  // frame, so dragging starts on a later frame at the earliest.
  if (pointer.pressedThisFrame) ProcessPress();
  if (pointer.held && !pointer.pressedThisFrame) ProcessDrag();
  if (pointer.releasedThisFrame) ProcessRelease();

  // Catches a focused field that was destroyed without giving up focus: its handle reads as null
  // while text input is still on.
  if (!focused_ && input_->textInputActive()) input_->SetTextInputActive(false);
  if (InputField* field = focused_.get(); field && field->isFocused()) {
    for (const InputEvent& e : input_->textEvents()) {
      field->ProcessTextEvent(e);
      // An event may end the editing; the rest of this frame's text is then dropped.
      if (!focused_) break;
    }
  }
}

void UiSystem::ProcessPress() {
  data_.delta = {};
  data_.pressPosition = data_.position;
  data_.eligibleForClick = true;
  data_.dragging = false;
  data_.pointerCurrentRaycast = FirstHit();
  data_.pointerPressRaycast = data_.pointerCurrentRaycast;
  SceneObject* current = data_.pointerCurrentRaycast.gameObject.get();

  // Pressing anywhere but on the focused field ends its editing.
  if (InputField* field = focused_.get()) {
    InputField* pressedField = current ? current->GetComponentInParent<InputField>() : nullptr;
    if (pressedField != field) field->DeactivateInputField();
  }

  SceneObject* pressed =
      ExecuteHierarchy<IPointerDownHandler>(current, [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
  // With no pointer-down handler, the click handler becomes the pressed object, so that
  // ProcessRelease can match it.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(current);
  data_.pointerPress = pressed;
  data_.rawPointerPress = current;
  data_.pointerDrag = GetEventHandler<IDragHandler>(current);
  // Set again for each press, so a value left by an earlier drag does not carry over.
  data_.useDragThreshold = true;
  Execute<IInitializePotentialDragHandler>(
      data_.pointerDrag.get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data_); });
}

void UiSystem::ProcessDrag() {
  SceneObject* drag = data_.pointerDrag.get();
  if (!drag) return;
  bool began = false;
  // Distance is measured from the press point, so slow movement adds up over frames. With a
  // threshold of 10 and a press at (100, 100), (105, 105) is about 7 away and does not start a
  // drag, while (106, 108) is exactly 10 and does.
  if (!data_.dragging && data_.delta != Vec2{} &&
      (!data_.useDragThreshold || (data_.position - data_.pressPosition).magnitude() >= dragThreshold)) {
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    data_.dragging = true;
    began = true;
  }
  if (!data_.dragging) return;
  // A drag taken by another object than the pressed one cancels the press.
  if (SceneObject* press = data_.pointerPress.get(); press && press != drag) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    data_.eligibleForClick = false;
    data_.pointerPress.Reset();
    data_.rawPointerPress.Reset();
  }
  if (began || data_.delta != Vec2{}) {
    // Read again from the handle, since the handlers called above may have destroyed the dragged
    // object.
    if (SceneObject* d = data_.pointerDrag.get()) Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data_); });
  }
}

void UiSystem::ProcessRelease() {
  Execute<IPointerUpHandler>(data_.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
  // Cast again after the pointer-up handlers, so the click is judged by what is under the pointer
  // now.
  data_.pointerCurrentRaycast = FirstHit();
  SceneObject* current = data_.pointerCurrentRaycast.gameObject.get();
  SceneObject* clickHandler = GetEventHandler<IPointerClickHandler>(current);
  SceneObject* press = data_.pointerPress.get();
  // A click needs the release to resolve to the object that was pressed. Pressing one button and
  // releasing over another clicks neither.
  if (press && press == clickHandler && data_.eligibleForClick)
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
  if (data_.dragging)
    Execute<IEndDragHandler>(data_.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
  data_.pointerPress.Reset();
  data_.rawPointerPress.Reset();
  data_.pointerDrag.Reset();
  data_.dragging = false;
  data_.eligibleForClick = false;
}

}  // namespace kp
