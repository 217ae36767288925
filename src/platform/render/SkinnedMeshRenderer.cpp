/*
 * Draws and measures a body built of rigid meshes, placing each by its bone's world matrix times
 * the part's own offset. The bones are kept as handles in bones_, filled by name on Awake or
 * directly through SetBones, and PartMatrix turns a part's bone index into a world matrix or
 * refuses. Bounds, surface points and drawing all go through PartMatrix, so a part that loses its
 * bone drops out of all three together.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/log/Log.h"
#include "platform/math/Random.h"
#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace kp {

void SkinnedMeshRenderer::Awake() {
  // Bones set before Awake are kept: the lookup by name runs only while the list is still empty.
  if (!bones_.empty() || boneNames.empty()) return;
  Transform* root = rootBone ? rootBone->transform() : transform()->root();
  if (!BindBonesByName(root))
    LogWarning("SkinnedMeshRenderer on '{}': some bones were not found under '{}'", gameObject()->name(),
               root->gameObject()->name());
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
  std::vector<Transform*> out;
  out.reserve(bones_.size());
  for (const auto& h : bones_) out.push_back(h ? h->transform() : nullptr);
  return out;
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
  bones_.clear();
  boneNames.clear();
  for (Transform* t : bones) {
    // A null bone still takes a slot, with an empty name beside it, so the indices stored in the
    // parts keep pointing at the same entries.
    bones_.emplace_back(t ? t->gameObject() : nullptr);
    boneNames.push_back(t ? t->gameObject()->name() : std::string());
  }
}

bool SkinnedMeshRenderer::BindBonesByName(Transform* root) {
  // Every name gets a slot before the search, found or not, so bones_[i] always belongs to
  // boneNames[i]. With a null root the slots stay null.
  bones_.assign(boneNames.size(), nullptr);
  if (!root) return boneNames.empty();
  bool all = true;
  for (size_t i = 0; i < boneNames.size(); ++i) {
    Transform* found = root->FindDescendant(boneNames[i]);
    if (found) bones_[i] = found->gameObject();
    else all = false;
  }
  return all;
}

bool SkinnedMeshRenderer::PartMatrix(const SkinnedPart& part, Mat4& out) const {
  if (part.bone < 0 || static_cast<size_t>(part.bone) >= bones_.size()) return false;
  SceneObject* bone = bones_[part.bone].get();
  if (!bone) return false;
  // Applied right to left: the part's pose takes a vertex into the bone's space, then the bone's
  // matrix takes it to the world.
  out = bone->transform()->localToWorldMatrix() * Mat4::TRS(part.position, part.rotation, part.scale);
  return true;
}

Bounds SkinnedMeshRenderer::bounds() const {
  Bounds b(transform()->position(), Vec3::zero);
  bool first = true;
  for (const SkinnedPart& part : parts) {
    Mat4 m;
    if (!part.mesh || !PartMatrix(part, m)) continue;
    const Bounds pb = TransformBounds(m, part.mesh->bounds);
    // The first part replaces the starting point instead of growing it; otherwise the box would
    // stretch back to this object's position, however far the bones have moved from it.
    if (first) b = pb;
    else b.Encapsulate(pb);
    first = false;
  }
  return b;
}

bool SkinnedMeshRenderer::RandomSurfacePoint(Random& random, Vec3& point, Vec3& normal) const {
  std::vector<const SkinnedPart*> drawable;
  for (const SkinnedPart& part : parts) {
    Mat4 m;
    if (part.mesh && !part.mesh->indices.empty() && PartMatrix(part, m)) drawable.push_back(&part);
  }
  if (drawable.empty()) return false;
  const SkinnedPart& part = *drawable[random.Range(0, static_cast<int>(drawable.size()))];
  Mat4 m;
  // The result needs no test, since this part passed PartMatrix in the loop above.
  PartMatrix(part, m);
  Vec3 p, n;
  if (!part.mesh->RandomSurfacePoint(random, p, n)) return false;
  point = m.MultiplyPoint3x4(p);
  normal = m.MultiplyVector(n).normalized();
  return true;
}

void SkinnedMeshRenderer::Collect(const RenderView& view, DrawList& out) {
  for (const SkinnedPart& part : parts) {
    Mat4 m;
    if (!part.mesh || part.mesh->indices.empty() || !PartMatrix(part, m)) continue;
    if (!view.IsVisible(TransformBounds(m, part.mesh->bounds))) {
      ++out.culled;
      continue;
    }
    const int subMeshes = part.mesh->subMeshCount();
    // Submeshes take consecutive material slots: a part with slot 2 and three submeshes draws with
    // slots 2, 3 and 4.
    for (int i = 0; i < subMeshes; ++i) out.AddMesh(*part.mesh, i, m, DrawMaterial(part.materialSlot + i), sortingOrder);
  }
}

}  // namespace kp
