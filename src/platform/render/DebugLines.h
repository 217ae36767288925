#pragma once

#include <vector>

#include "platform/event/Event.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kp {

class Engine;

// World-space lines drawn over the scene by the main camera (the first camera
// drawn when none is tagged "MainCamera"): the debug-draw pass for physics
// wire shapes, paths and rays.
class DebugLines {
 public:
  struct Line {
    Vec3 a;
    Vec3 b;
    Color color;
    bool depthTest = true;  // false: drawn over everything
    double until = 0;       // unscaled time it stops being drawn
  };

  // The render system's list; null when the engine has none.
  static DebugLines* Of(Engine& engine);

  // Off: AddLine does nothing and onDraw is not raised (nothing is drawn).
  bool enabled = true;

  // Drawn at the next render and for `durationSeconds` of real time after it.
  void AddLine(Vec3 a, Vec3 b, Color color, float durationSeconds = 0, bool depthTest = true);
  void AddRay(Vec3 origin, Vec3 direction, Color color, float durationSeconds = 0, bool depthTest = true) {
    AddLine(origin, origin + direction, color, durationSeconds, depthTest);
  }
  // Wire shapes, for colliders: three great circles; a box's twelve edges;
  // a capsule along its local y of total height `height` (at least 2 radius).
  void AddWireSphere(Vec3 center, float radius, Color color, bool depthTest = true);
  void AddWireBox(Vec3 center, Vec3 halfExtents, Quat rotation, Color color, bool depthTest = true);
  void AddWireCapsule(Vec3 center, float radius, float height, Quat rotation, Color color, bool depthTest = true);

  // Raised once per drawn frame, before drawing, while enabled: the place to add
  // this frame's lines (a physics world adds its shapes here).
  Event<DebugLines&> onDraw;

  // --- Render system use. ---
  // Raises onDraw and returns the lines due at unscaled time `now`.
  const std::vector<Line>& Gather(double now);
  // Drops the lines whose time is over.
  void EndFrame(double now);
  void Clear() { lines_.clear(); }
  const std::vector<Line>& lines() const { return lines_; }

 private:
  std::vector<Line> lines_;
  double now_ = 0;
};

}  // namespace kp
