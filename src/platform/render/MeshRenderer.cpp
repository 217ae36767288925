#include "platform/render/MeshRenderer.h"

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
  if (!view.IsVisible(TransformBounds(model, mesh->bounds))) {
    ++out.culled;
    return;
  }
  for (int i = 0; i < mesh->subMeshCount(); ++i) out.AddMesh(*mesh, i, model, DrawMaterial(i), sortingOrder);
}

}  // namespace kp
