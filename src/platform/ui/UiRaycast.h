#pragma once

#include <vector>

#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

namespace kp {

class Canvas;
class Graphic;
class Scene;
class SceneObject;

// One graphic under a screen point.
struct UiRaycastResult {
  Handle<SceneObject> gameObject;
  Handle<Graphic> graphic;
  // The root canvas it belongs to.
  Handle<Canvas> canvas;
  // The hit point in world space (screen pixels for an overlay canvas).
  Vec3 worldPosition;
  Vec2 screenPosition;
  int sortingOrder = 0;
  // Drawing order within its canvas: higher is drawn later, on top.
  int depth = 0;
};

// The UI ray cast: every graphic under `screenPosition` (pixels, origin
// bottom-left) on every active root canvas of the scene (persistent objects
// included), front-most first: overlay canvases before camera canvases
// (higher camera depth first), then higher sortingOrder, then later drawn.
// A graphic counts when it is enabled on an active object, a raycast target,
// not under a UI group that lets touches through, and the point lies in its
// rectangle and inside every mask above it. Alpha plays no part: an invisible
// graphic still catches the pointer. Brings each canvas up to date first.
namespace UiRaycast {
std::vector<UiRaycastResult> RaycastAll(const Scene& scene, Vec2 screenPosition);
}

}  // namespace kp
