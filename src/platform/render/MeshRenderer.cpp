#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Transform.h"

namespace kp {

Bounds MeshRenderer::bounds() const {
  if (!mesh) return Bounds(transform()->position(), Vec3::zero);
  return TransformBounds(transform()->localToWorldMatrix(), mesh->bounds);
}

void MeshRenderer::Collect(const RenderView& view, DrawList& out) {
  if (!mesh || mesh->indices.empty()) return;
  const Mat4 model = transform()->localToWorldMatrix();
  const Bounds world = TransformBounds(model, mesh->bounds);
  if (!view.IsVisible(world)) {
    ++out.culled;
    return;
  }
  const Mesh* drawn = mesh.get();
  if (mesh->lowDetail) {
    // The detail comes from the mesh's own sphere, scaled, not from the world
    // box: a turned mesh keeps its level (its box grows as it turns).
    float scale2 = 0;
    for (int c = 0; c < 3; ++c) scale2 = std::max(scale2, Vec3(model(0, c), model(1, c), model(2, c)).sqrMagnitude());
    const float radius = mesh->bounds.extents.magnitude() * std::sqrt(scale2);
    drawn = &mesh->DetailFor(view.ProjectedRadius(model.MultiplyPoint3x4(mesh->bounds.center), radius));
  }
  for (int i = 0; i < drawn->subMeshCount(); ++i) out.AddMesh(*drawn, i, model, DrawMaterial(i), sortingOrder);
}

}  // namespace kp
