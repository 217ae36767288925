#pragma once

#include <memory>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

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
};

}  // namespace kp
