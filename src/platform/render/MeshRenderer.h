#pragma once

#include <memory>

#include "platform/render/Renderer.h"

namespace kp {

class Mesh;

// Draws a mesh at its object's pose.
class MeshRenderer : public Renderer {
 public:
  // --- Authored. ---
  std::shared_ptr<Mesh> mesh;

  Bounds bounds() const override;
  void Collect(const RenderView& view, DrawList& out) override;

  static void Describe(FieldList<MeshRenderer>& f) { f.Inherit<Renderer>().Field("mesh", &MeshRenderer::mesh); }
};

}  // namespace kp
