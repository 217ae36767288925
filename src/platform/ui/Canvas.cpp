/*
 * Places, lays out and draws a tree of interface objects. Nested canvases defer to the topmost one
 * for mode, camera, scale and updates, and the AsRoot helpers expect to be called on that root.
 * UpdateCanvas poses the root, rebuilds layout and then refreshes the controls. BuildUiDrawList
 * runs it first, flattens the hierarchy through CanvasTree, and turns the graphics into quads in
 * canvas space, grouped by layer.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasElement.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/CanvasTree.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace kp {

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  if (UiSystem* ui = engine() ? UiSystem::Of(*engine()) : nullptr) ui->AddCanvas(this);
}

void Canvas::OnDisable() {
  if (UiSystem* ui = engine() ? UiSystem::Of(*engine()) : nullptr) ui->RemoveCanvas(this);
}

bool Canvas::isRootCanvas() const {
  const Transform* parent = transform()->parent();
  return !parent || !parent->gameObject()->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  // The search does not stop at the first canvas found: each higher one replaces it, so the
  // topmost wins. The enabled flag is not consulted.
  for (const Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

Camera* Canvas::eventCamera() const {
  const Canvas* root = rootCanvas();
  // This recurses only once, since the root's own root is itself.
  if (root != this) return root->eventCamera();
  switch (renderMode) {
    case CanvasRenderMode::ScreenSpaceOverlay:
      return nullptr;
    case CanvasRenderMode::ScreenSpaceCamera:
      return worldCamera.get();
    case CanvasRenderMode::WorldSpace:
      if (Camera* c = worldCamera.get()) return c;
      return scene() ? Camera::FindMain(*scene()) : nullptr;
  }
  return nullptr;
}

CanvasRenderMode Canvas::ModeAsRoot() const {
  // The other helpers dereference worldCamera in camera mode without checking it, so they must be
  // given this result and not the raw renderMode.
  if (renderMode == CanvasRenderMode::ScreenSpaceCamera && !worldCamera) return CanvasRenderMode::ScreenSpaceOverlay;
  return renderMode;
}

CanvasRenderMode Canvas::effectiveRenderMode() const { return rootCanvas()->ModeAsRoot(); }

Rect Canvas::PixelRectAsRoot(CanvasRenderMode mode) const {
  if (mode == CanvasRenderMode::ScreenSpaceCamera) return worldCamera->pixelRect();
  const Screen screen = engine() ? Screen::Of(*engine()) : Screen{};
  return {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

Rect Canvas::pixelRect() const {
  const Canvas* root = rootCanvas();
  return root->PixelRectAsRoot(root->ModeAsRoot());
}

float Canvas::ScaleFactorAsRoot(Rect pixels) const {
  // A world canvas keeps the size set on its own transform, so a scaler on it has no effect.
  if (renderMode == CanvasRenderMode::WorldSpace) return 1.0f;
  const auto* scaler = GetComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1.0f;
  return scaler->ScaleFactorFor(pixels.size());
}

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  return root->ScaleFactorAsRoot(root->PixelRectAsRoot(root->ModeAsRoot()));
}

Mat4 Canvas::RootToCanvasIn(Rect pixels, float scale) {
  // The root's origin lands on the centre of the pixel area. On a 1080 by 1920 screen at scale 2,
  // the root point (10, 0) becomes pixel (560, 960).
  const Vec2 c = pixels.center();
  return Mat4::Translate({c.x, c.y, 0}) * Mat4::Scale({scale, scale, scale});
}

Mat4 Canvas::rootToCanvas() const {
  const Canvas* root = rootCanvas();
  const CanvasRenderMode mode = root->ModeAsRoot();
  if (mode == CanvasRenderMode::WorldSpace) return Mat4::identity;
  const Rect r = root->PixelRectAsRoot(mode);
  return RootToCanvasIn(r, root->ScaleFactorAsRoot(r));
}

Mat4 Canvas::canvasToWorld() const {
  const Canvas* root = rootCanvas();
  return root->CanvasToWorldAsRoot(root->ModeAsRoot());
}

Mat4 Canvas::CanvasToWorldAsRoot(CanvasRenderMode mode) const {
  switch (mode) {
    case CanvasRenderMode::ScreenSpaceOverlay:
      return Mat4::identity;
    case CanvasRenderMode::WorldSpace:
      return transform()->localToWorldMatrix();
    case CanvasRenderMode::ScreenSpaceCamera:
      break;
  }
  const Camera* cam = worldCamera.get();
  const Rect r = cam->pixelRect();
  // Keeps the divisions below from dividing by zero on an empty view. With orthographicSize 5 and
  // a height of 1000, k is 0.01.
  const float height = r.height > 0 ? r.height : 1.0f;
  const float d = planeDistance;
  // World units covered by one pixel on the canvas plane.
  const float k = cam->orthographic ? 2.0f * cam->orthographicSize / height
                                    : 2.0f * d * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) / height;
  const Transform* ct = cam->transform();
  const Vec2 c = r.center();
  // Read from right to left: centre the pixels on the origin, shrink them to world units, push
  // them d along the camera's z axis, then apply the camera's pose. The pose uses scale one, so
  // the camera's own scale does not count.
  return Mat4::TRS(ct->position(), ct->rotation(), Vec3::one) * Mat4::Translate({0, 0, d}) * Mat4::Scale({k, k, k}) *
         Mat4::Translate({-c.x, -c.y, 0});
}

void Canvas::UpdateCanvas() {
  Canvas* root = rootCanvas();
  // Layout starts at the root, so updating a nested canvas updates the whole tree.
  if (root != this) {
    root->UpdateCanvas();
    return;
  }
  RectTransform* rt = rectTransform();
  if (!rt) rt = gameObject()->AddComponent<RectTransform>();
  const CanvasRenderMode mode = ModeAsRoot();
  if (mode != CanvasRenderMode::WorldSpace) {
    const Rect r = PixelRectAsRoot(mode);
    const float s = ScaleFactorAsRoot(r);
    const Mat4 world = CanvasToWorldAsRoot(mode) * RootToCanvasIn(r, s);
    Transform* t = transform();
    const Vec3 position = world.GetPosition();
    const Quat rotation = mode == CanvasRenderMode::ScreenSpaceCamera ? worldCamera->transform()->rotation() : Quat{};
    // The world length of one canvas unit. The x axis is enough because the scaling is uniform.
    const float worldScale = world.MultiplyVector({1, 0, 0}).magnitude();
    // Each part is written only when it differs, so a root that has not moved is left alone.
    if (t->position() != position) t->SetPosition(position);
    if (Quat::Angle(t->rotation(), rotation) > 0) t->SetRotation(rotation);
    if (t->localScale() != Vec3{worldScale, worldScale, worldScale}) t->SetLocalScale({worldScale, worldScale, worldScale});
    // The centred pivot must match RootToCanvasIn, which puts the root's origin at the centre of
    // the pixels.
    rt->SetPivot({0.5f, 0.5f});
    // Pixels become canvas units here: 2160 by 3840 at scale 2 gives 1080 by 1920.
    rt->SetSizeDelta(r.size() / s);
  }
  // The scratch lists are taken, not shared: an update may update a canvas.
  std::vector<RectTransform::ActiveNode> active = std::move(activeScratch_);
  std::vector<CanvasParts::Element> elements = std::move(elementScratch_);
  // The lists still hold the previous update's entries; clearing drops those but keeps the memory
  // for reuse.
  active.clear();
  elements.clear();
  // This fills the node list that both the layout pass and the element search read. Controls are
  // refreshed last so that they see finished rectangles.
  rt->UpdateActiveTree(active);
  LayoutRebuilder::RebuildLayout(active);
  for (const RectTransform::ActiveNode& node : active) {
    if (node.parts) {
      const auto& own = node.parts->elements();
      elements.insert(elements.end(), own.begin(), own.end());
    } else {
      // Without a parts list the elements are searched for through the object. The cast gives null
      // for an element that is not a Component, and the loop below skips it.
      for (ICanvasElement* element : node.object->GetComponentsInChildren<ICanvasElement>())
        elements.push_back({element, dynamic_cast<const Component*>(element)});
    }
  }
  for (const CanvasParts::Element& e : elements)
    if (e.component && e.component->enabled()) e.element->OnCanvasUpdate();
  // Hands the memory back for the next update.
  activeScratch_ = std::move(active);
  elementScratch_ = std::move(elements);
}

void Canvas::BuildUiDrawList(UiDrawList& out) {
  // The root's tree already contains the graphics of nested canvases, so building them here too
  // would draw them twice.
  if (!isRootCanvas()) return;
  UpdateCanvas();
  CanvasTree tree;
  tree.Build(*this);

  const Mat4 toWorld = canvasToWorld();
  const Camera* camera = eventCamera();
  // The list may already hold other canvases' draws, so layer numbers are offset by its size: with
  // first 3, layer 1 is canvases[4].
  const size_t first = out.canvases.size();
  for (const CanvasTree::Layer& layer : tree.layers) {
    UiCanvasDraw& draw = out.AddCanvas();
    draw.camera = camera;
    draw.canvasToWorld = toWorld;
    draw.sortingOrder = layer.sortingOrder;
    // Every layer gets the full clip list, because the clip indexes in the nodes count across the
    // whole tree.
    draw.clipRects = tree.clips;
  }

  UiPopulateContext context;
  context.pixelsPerUnit = scaleFactor();
  context.unscaledTime = engine() ? engine()->time().unscaledTime() : 0.0;
  std::vector<UiQuad> quads;
  for (const CanvasTree::Node& node : tree.nodes) {
    // Tested before Populate so that no geometry is made for hidden or fully faded graphics.
    if (!node.visible || node.alpha <= 0) continue;
    quads.clear();
    node.graphic->Populate(quads, context);
    UiCanvasDraw& draw = out.canvases[first + static_cast<size_t>(node.layer)];
    for (UiQuad& q : quads) {
      q.color.a *= node.alpha;
      if (q.color.a <= 0) continue;
      // Populate works in the graphic's own space; the draw list needs canvas space.
      for (Vec3& c : q.corners) c = node.toCanvas.MultiplyPoint3x4(c);
      q.clipRect = node.clip;
      draw.quads.push_back(q);
    }
  }
}

void Canvas::Describe(FieldList<Canvas>& f) {
  f.Field("renderMode", &Canvas::renderMode)
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("planeDistance", &Canvas::planeDistance)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .Field("overrideSorting", &Canvas::overrideSorting);
}

}  // namespace kp
