/*
 * Finds the graphics under a screen point and returns them front-most first. For active root
 * canvases the point becomes a ray in canvas space, which then goes through the inverse of each
 * node's matrix to meet that graphic's own plane. Hits that pass the rectangle, mask and graphic
 * tests are gathered with their sort keys, sorted once across canvases, and stripped of those keys
 * on return.
 */
#include "platform/ui/UiRaycast.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/math/Mat4.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasTree.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace kp {

namespace {

// Carries two sort keys that the returned result has no field for.
struct Sorted {
  UiRaycastResult result;
  int group = 0;  // 1 overlay, 0 camera or world
  float cameraDepth = 0;
};

}  // namespace

std::vector<UiRaycastResult> UiRaycast::RaycastAll(const Scene& scene, Vec2 screen) {
  std::vector<Sorted> hits;
  for (Canvas* canvas : scene.FindObjectsOfType<Canvas>()) {
    if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
    canvas->UpdateCanvas();
    const CanvasRenderMode mode = canvas->effectiveRenderMode();
    const Camera* camera = canvas->eventCamera();
    // Without a camera there is no ray to build, so such a canvas catches nothing.
    if (mode != CanvasRenderMode::ScreenSpaceOverlay && !camera) continue;
    if (mode == CanvasRenderMode::ScreenSpaceCamera && !canvas->pixelRect().Contains(screen)) continue;

    // The pointer's ray in canvas space.
    Vec3 origin{screen.x, screen.y, 0};
    // An overlay canvas takes the screen point itself as its canvas-space position, with the ray
    // running straight along z.
    Vec3 direction{0, 0, 1};
    const Mat4 toWorld = canvas->canvasToWorld();
    if (mode != CanvasRenderMode::ScreenSpaceOverlay) {
      const Ray ray = camera->ScreenPointToRay(screen);
      const Mat4 toCanvas = toWorld.Inverse();
      origin = toCanvas.MultiplyPoint3x4(ray.origin);
      direction = toCanvas.MultiplyVector(ray.direction);
    }

    CanvasTree tree;
    tree.Build(*canvas);
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
      const CanvasTree::Node& node = tree.nodes[i];
      Graphic* g = node.graphic;
      if (!g->raycastTarget || !node.blocksRaycasts) continue;
      const RectTransform* rt = g->rectTransform();
      if (!rt) continue;
      const Mat4 toLocal = node.toCanvas.Inverse();
      const Vec3 o = toLocal.MultiplyPoint3x4(origin);
      const Vec3 d = toLocal.MultiplyVector(direction);
      // A ray parallel to the graphic's plane has no single meeting point, and the division below
      // would blow up.
      if (std::fabs(d.z) < 1e-9f) continue;
      // Solves o.z + t * d.z = 0 for the plane z = 0: o.z = -10 and d.z = 2 give t = 5.
      const float t = -o.z / d.z;
      if (mode != CanvasRenderMode::ScreenSpaceOverlay && t < 0) continue;  // behind the camera
      const Vec2 local{o.x + d.x * t, o.y + d.y * t};
      if (!rt->rect().Contains(local)) continue;
      // Masks are tested in canvas space, so the local point is taken back there. A negative clip
      // index means no mask applies.
      const Vec3 hit = node.toCanvas.MultiplyPoint3x4({local.x, local.y, 0});
      if (node.clip >= 0 && !tree.clips[static_cast<size_t>(node.clip)].Contains({hit.x, hit.y})) continue;
      if (!g->IsRaycastLocationValid(local)) continue;

      Sorted s;
      s.result.gameObject = g->gameObject();
      s.result.graphic = g;
      s.result.canvas = canvas;
      s.result.worldPosition = toWorld.MultiplyPoint3x4(hit);
      s.result.screenPosition = screen;
      s.result.sortingOrder = tree.layers[static_cast<size_t>(node.layer)].sortingOrder;
      s.result.depth = static_cast<int>(i);
      s.group = mode == CanvasRenderMode::ScreenSpaceOverlay ? 1 : 0;
      s.cameraDepth = camera ? camera->depth : 0.0f;
      hits.push_back(std::move(s));
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Sorted& a, const Sorted& b) {
    // Compared with > so that the greatest tuple comes first: an overlay hit (group 1) beats a
    // camera hit (group 0) even if that camera's depth is 50.
    return std::make_tuple(a.group, a.cameraDepth, a.result.sortingOrder, a.result.depth) >
           std::make_tuple(b.group, b.cameraDepth, b.result.sortingOrder, b.result.depth);
  });
  std::vector<UiRaycastResult> out;
  out.reserve(hits.size());
  for (Sorted& s : hits) out.push_back(std::move(s.result));
  return out;
}

}  // namespace kp
