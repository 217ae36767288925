#pragma once

#include <vector>

#include "platform/physics/RagdollTemplate.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

// A ragdoll declared in a template: when it wakes it builds the segments of
// `ragdoll` under its object (see BuildRagdoll). A copy of an object whose
// segments exist already takes those over instead of building a second set.
class RagdollBuilder : public Component {
 public:
  RagdollTemplate ragdoll;

  void Awake() override;

  // The segment objects in template order; empty handles for destroyed ones.
  const std::vector<Handle<SceneObject>>& segments() const { return segments_; }
  // The segment of that name, or null.
  SceneObject* Segment(std::string_view name) const;

  static void Describe(FieldList<RagdollBuilder>& f) { f.Field("ragdoll", &RagdollBuilder::ragdoll); }

 private:
  std::vector<Handle<SceneObject>> segments_;
};

}  // namespace kp
