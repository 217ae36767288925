#pragma once

#include <vector>

#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"
#include "platform/render/Rect.h"
#include "platform/render/UiDrawList.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/ui/CanvasParts.h"
#include "platform/ui/CanvasRenderMode.h"
#include "platform/ui/RectTransform.h"

namespace kp {

class Camera;

// The root of an interface: everything below its object with a RectTransform
// is laid out in its rectangle and drawn by it, parents before children and
// children in order (later ones on top).
//
// Canvas space, in which the draw list and the ray cast work: for the screen
// modes, screen pixels with the origin at the bottom-left (z in pixels too);
// for WorldSpace, the root's own space. In the screen modes the canvas owns its
// root's Transform and size: the root covers the screen (overlay) or its
// camera's view (camera mode), and its size is that area divided by the scale
// factor (from a CanvasScaler on the same object, else 1).
//
// A Canvas below another one is a nested canvas: it draws with its root
// canvas, or, with overrideSorting, as a layer of its own at its sortingOrder.
class Canvas : public Component, public UiDrawSource {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  // ScreenSpaceCamera: the camera whose view the canvas covers (without one the
  // canvas behaves as an overlay). WorldSpace: the camera that draws it and
  // whose rays hit it (the main camera when empty).
  Handle<Camera> worldCamera;
  // ScreenSpaceCamera: world units in front of the camera.
  float planeDistance = 100;
  // Higher draws later (on top) and is hit first.
  int sortingOrder = 0;
  bool overrideSorting = false;

  // No Canvas above this one.
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  RectTransform* rectTransform() const;
  // The mode in effect: camera mode without a camera is an overlay.
  CanvasRenderMode effectiveRenderMode() const;
  // Screen pixels per canvas unit (root canvas's value for nested ones).
  float scaleFactor() const;
  // The screen pixels the canvas covers.
  Rect pixelRect() const;
  // The camera that draws the canvas and casts its rays; null for an overlay.
  Camera* eventCamera() const;
  // Canvas space to world space (identity for an overlay).
  Mat4 canvasToWorld() const;
  // The root's own space to canvas space.
  Mat4 rootToCanvas() const;

  // Brings the root's pose and size, every layout below and every control's
  // look up to date. The UI system calls it before the pointer is handled and
  // the canvas again before it draws; call it to read positions mid-frame.
  void UpdateCanvas();

  void Awake() override;
  // An enabled canvas is known to the UI system, which updates it each frame.
  void OnEnable() override;
  void OnDisable() override;
  // Root canvases fill the interface draw list (nested ones do nothing here).
  void BuildUiDrawList(UiDrawList& out) override;

  static void Describe(FieldList<Canvas>& f);

 private:
  // The same as the public getters, for a root canvas.
  CanvasRenderMode ModeAsRoot() const;
  Rect PixelRectAsRoot(CanvasRenderMode mode) const;
  float ScaleFactorAsRoot(Rect pixels) const;
  Mat4 CanvasToWorldAsRoot(CanvasRenderMode mode) const;
  static Mat4 RootToCanvasIn(Rect pixels, float scale);

  std::vector<RectTransform::ActiveNode> activeScratch_;
  std::vector<CanvasParts::Element> elementScratch_;
};

}  // namespace kp
