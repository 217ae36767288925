#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"

namespace kp {

// A ribbon left behind by a moving object: a point is recorded (after
// LateUpdate) whenever the object has moved minVertexDistance, and each point
// fades out of the trail `time` scaled seconds after it was laid. Width and
// colour run from the head (start) to the tail (end). Enabling the renderer (or
// activating its object) starts a fresh trail.
class TrailRenderer : public Renderer {
 public:
  // --- Authored. ---
  float time = 5;  // seconds a point stays
  float minVertexDistance = 0.1f;
  float startWidth = 1;
  float endWidth = 0;
  float widthMultiplier = 1;
  Color startColor = Color::white;
  Color endColor{1, 1, 1, 0};
  bool emitting = true;  // false: lays no new points; the old ones still fade
  // Destroys the object once the trail has emitted and faded away completely.
  bool autodestruct = false;

  void OnEnable() override;
  void LateUpdate() override;

  // Forgets every point.
  void Clear();
  // Points laid and not yet faded (the moving head is not counted).
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vec3 GetPosition(int index) const;

  Bounds bounds() const override;
  void Collect(const RenderView& view, DrawList& out) override;

  static void Describe(FieldList<TrailRenderer>& f) {
    f.Inherit<Renderer>()
        .Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("autodestruct", &TrailRenderer::autodestruct);
  }

 protected:
  const Material* DefaultMaterial() const override;

 private:
  struct Point {
    Vec3 position;
    double born = 0;
  };
  void Expire(double now);

  std::vector<Point> points_;  // oldest first
  bool hadPoints_ = false;
};

}  // namespace kp
