/*
 * Gathers the ragdoll's segment objects on waking, reusing them when every template name is found
 * below the object and building a full set otherwise.
 */
#include "platform/physics/RagdollBuilder.h"

#include "platform/scene/Scene.h"

namespace kp {

void RagdollBuilder::Awake() {
  segments_.clear();
  if (ragdoll.segments.empty()) return;
  // Segments already under this object (a copy of a built ragdoll) are kept.
  std::vector<SceneObject*> found;
  for (const RagdollSegment& s : ragdoll.segments) {
    Transform* t = transform()->FindDescendant(s.name);
    // One missing name discards the whole partial match. A match on this object itself counts as
    // missing.
    if (!t || t == transform()) {
      found.clear();
      break;
    }
    found.push_back(t->gameObject());
  }
  if (found.empty()) found = BuildRagdoll(*scene(), transform(), ragdoll, gameObject()->name());
  for (SceneObject* o : found) segments_.emplace_back(o);
}

SceneObject* RagdollBuilder::Segment(std::string_view name) const {
  for (const Handle<SceneObject>& s : segments_)
    if (s && s->name() == name) return s.get();
  return nullptr;
}

}  // namespace kp
