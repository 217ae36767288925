#include "platform/render/MeshRenderer.h"

#include <algorithm>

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
  if (mesh->lowDetail) drawn = &mesh->DetailFor(view.ProjectedRadius(world));
  for (int i = 0; i < drawn->subMeshCount(); ++i) out.AddMesh(*drawn, i, model, DrawMaterial(i), sortingOrder);
}

}  // namespace kp
