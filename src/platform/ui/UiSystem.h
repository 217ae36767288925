#pragma once

#include <vector>

#include "platform/engine/EngineSystem.h"
#include "platform/math/Vec2.h"
#include "platform/render/UiDrawList.h"
#include "platform/scene/Handle.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/UiRaycast.h"

namespace kp {

class Canvas;
class Engine;
class Input;
class InputField;

// At the start of each frame, before any Update: brings every canvas up to
// date (layout, controls' looks), turns the primary pointer into the UI's
// pointer events (see PointerHandlers.h) and feeds typed text to the focused
// text field: a button's click listeners have run
// by the time game code updates. Add it to the engine after the Input it reads.
// Both must outlive their use by the engine. Main thread only.
//
// For the renderer it is the interface's draw system: the canvases draw
// themselves, and for a frame that is not drawn it updates them once more
// after LateUpdate, as drawing would have.
class UiSystem : public EngineSystem, public UiDrawSource {
 public:
  UiSystem(Engine& engine, Input& input);
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The UiSystem added to `engine`, or null.
  static UiSystem* Of(const Engine& engine);

  void OnFrameBegin() override;
  void OnSceneUnloading() override;
  void BuildUiDrawList(UiDrawList& /*out*/) override {}
  void PrepareUiDraw() override { UpdateCanvases(); }

  // Brings every active root canvas up to date (Canvas::UpdateCanvas).
  void UpdateCanvases();
  // Enabled canvases add themselves; canvases enabled before the system was
  // added are found by one search of the scenes at the first update.
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);

  // The UI ray cast (UiRaycast.h) over the engine's scene.
  std::vector<UiRaycastResult> RaycastAll(Vec2 screenPosition) const;
  // "The pointer is over the UI": some graphic is under its current position.
  bool IsPointerOverUi() const;

  // Pixels the pointer moves from the press before a drag begins.
  float dragThreshold = 10;

  const PointerEventData& pointerData() const { return data_; }

  // The text field receiving typed text (null for none). Focusing one ends
  // the editing of the one focused before.
  InputField* focusedField() const { return focused_.get(); }
  void SetFocusedField(InputField* field);

  Input& input() const { return *input_; }

 private:
  void ProcessPress();
  void ProcessDrag();
  void ProcessRelease();
  UiRaycastResult FirstHit();

  Engine* engine_;
  Input* input_;
  PointerEventData data_;
  Handle<InputField> focused_;
  std::vector<Handle<Canvas>> canvases_;
  std::vector<Handle<Canvas>> scratchCanvases_;
  bool searchedCanvases_ = false;
  int64_t lastInputFrame_ = -1;
  bool warnedOrder_ = false;
};

}  // namespace kp
