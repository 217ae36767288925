#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"

namespace kp {

// A ribbon through a list of points that always faces the camera. Width and
// colour run from start to end along the points.
class LineRenderer : public Renderer {
 public:
  // --- Authored. ---
  std::vector<Vec3> positions;
  bool useWorldSpace = true;  // false: positions are in the object's space
  bool loop = false;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  float widthMultiplier = 1;
  Color startColor = Color::white;
  Color endColor = Color::white;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int count) { positions.resize(count > 0 ? count : 0); }
  // Out of range: ignored (Set) or zero (Get).
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;

  Bounds bounds() const override;
  void Collect(const RenderView& view, DrawList& out) override;

  static void Describe(FieldList<LineRenderer>& f) {
    f.Inherit<Renderer>()
        .Field("positions", &LineRenderer::positions)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor);
  }

 protected:
  // White vertex colours, not lit.
  const Material* DefaultMaterial() const override;
};

}  // namespace kp
