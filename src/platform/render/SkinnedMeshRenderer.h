#pragma once

#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/SkinnedPart.h"
#include "platform/scene/Handle.h"

namespace kp {

class Random;
class SceneObject;
class Transform;

// A body made of rigid parts, each following one bone of a skeleton (the bones
// are ordinary objects, moved by animation or by physics). Bones are bound by
// name: on Awake, when no bones were set, each of boneNames is looked up under
// rootBone (or under this object's root). The bone list can be replaced at any
// time (moving equipment to another skeleton). A part whose bone is missing or
// destroyed is not drawn.
class SkinnedMeshRenderer : public Renderer {
 public:
  // --- Authored. ---
  std::vector<SkinnedPart> parts;
  std::vector<std::string> boneNames;
  Handle<SceneObject> rootBone;

  void Awake() override;

  // The bound bones in order; null where one is missing or was destroyed.
  std::vector<Transform*> bones() const;
  // Replaces the bone list (null entries allowed); boneNames follow the new bones.
  void SetBones(const std::vector<Transform*>& bones);
  // Binds each of boneNames to the first object of that name under `root`
  // (depth first, root included). False when any is missing (the rest are bound).
  bool BindBonesByName(Transform* root);

  // A point spread evenly over the drawn parts, with its normal, in world space
  // (particle emission). False when no part can be drawn.
  bool RandomSurfacePoint(Random& random, Vec3& point, Vec3& normal) const;

  Bounds bounds() const override;
  void Collect(const RenderView& view, DrawList& out) override;

  static void Describe(FieldList<SkinnedMeshRenderer>& f) {
    f.Inherit<Renderer>()
        .Field("parts", &SkinnedMeshRenderer::parts)
        .Field("boneNames", &SkinnedMeshRenderer::boneNames)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone);
  }

 private:
  // The world pose of a part, false when its bone is gone.
  bool PartMatrix(const SkinnedPart& part, Mat4& out) const;

  std::vector<Handle<SceneObject>> bones_;
};

}  // namespace kp
