#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/Rect.h"

namespace kp {

class Camera;
class Texture;

// One textured, coloured quad of the interface.
struct UiQuad {
  // Canvas space, in the order bottom-left, top-left, top-right, bottom-right;
  // drawn as the triangles 0-1-2 and 0-2-3 whatever their winding. A triangle
  // repeats its last corner.
  Vec3 corners[4];
  Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  // Multiplies the texture; straight alpha.
  Color color = Color::white;
  // Null draws the colour alone. Must outlive the frame's drawing.
  const Texture* texture = nullptr;
  // Index into the canvas's clipRects: the quad shows only inside that rect.
  // -1: not clipped.
  int clipRect = -1;
};

// Everything one canvas draws this frame, in submission order.
struct UiCanvasDraw {
  // The camera that draws the canvas, after its 3D objects: canvasToWorld places
  // canvas space in the world, the quads are depth-tested against what the camera
  // drew (3D objects in front of the canvas hide it) and write no depth.
  // Null: an overlay canvas, drawn over every camera; canvas space is then
  // screen pixels (origin bottom-left) and z is ignored.
  const Camera* camera = nullptr;
  Mat4 canvasToWorld;
  // Canvases of one camera draw in increasing order, ties in submission order;
  // a camera's transparent 3D objects (particles, trails, sprites) with a
  // higher sortingOrder than a canvas draw over it.
  int sortingOrder = 0;
  std::vector<UiQuad> quads;
  // Axis-aligned in canvas space (x, y).
  std::vector<Rect> clipRects;
};

// The interface of one frame: filled by the UI module, drawn and then cleared
// by the renderer.
struct UiDrawList {
  std::vector<UiCanvasDraw> canvases;

  UiCanvasDraw& AddCanvas() { return canvases.emplace_back(); }
  void Clear() { canvases.clear(); }
};

// Implemented by whatever fills the list (a canvas component, or a system of the
// UI module). Once per frame, at render time (after LateUpdate), the renderer
// asks every enabled component implementing it on an active object (active
// scene first, then the persistent objects, each in scene order) and then the
// engine's first system implementing it. Without a device nothing is drawn:
// at that time the renderer only calls the system's PrepareUiDraw, and asks
// for the lists when someone reads them.
class UiDrawSource {
 public:
  virtual ~UiDrawSource() = default;
  virtual void BuildUiDrawList(UiDrawList& out) = 0;
  // What building the lists would bring up to date besides the lists
  // themselves (layouts, controls' looks), for a frame that is not drawn.
  virtual void PrepareUiDraw() {}
};

}  // namespace kp
