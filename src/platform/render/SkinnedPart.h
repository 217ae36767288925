#pragma once

#include <memory>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/RenderFields.h"
#include "platform/scene/FieldList.h"

namespace kp {

class Mesh;

// A rigid piece of a skinned body: a mesh that moves with one bone.
struct SkinnedPart {
  std::shared_ptr<Mesh> mesh;
  int bone = 0;  // index into the renderer's bones
  // The part's pose in its bone's space.
  Vec3 position;
  Quat rotation;
  Vec3 scale = Vec3::one;
  int materialSlot = 0;

  static void Describe(FieldList<SkinnedPart>& f) {
    f.Field("mesh", &SkinnedPart::mesh)
        .Field("bone", &SkinnedPart::bone)
        .Field("position", &SkinnedPart::position)
        .Field("rotation", &SkinnedPart::rotation)
        .Field("scale", &SkinnedPart::scale)
        .Field("materialSlot", &SkinnedPart::materialSlot);
  }
};

}  // namespace kp
