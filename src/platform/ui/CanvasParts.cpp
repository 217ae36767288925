#include "platform/ui/CanvasParts.h"

#include "platform/scene/Component.h"
#include "platform/scene/ComponentCast.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasElement.h"
#include "platform/ui/ILayoutController.h"

namespace kp {

bool CanvasParts::Unchanged(const SceneObject& object) const {
  const auto& components = object.components();
  if (components.size() != seen_.size()) return false;
  for (size_t i = 0; i < components.size(); ++i)
    if (seen_[i].get() != components[i].get()) return false;
  return true;
}

void CanvasParts::Refresh(const SceneObject& object) {
  if (!seen_.empty() && Unchanged(object)) return;
  seen_.clear();
  controllers_.clear();
  elements_.clear();
  for (const auto& c : object.components()) {
    // A component destroyed but not yet removed stays listed, as the
    // object's component queries list it, and is looked for again next time.
    seen_.emplace_back(c->IsAlive() ? c.get() : nullptr);
    if (auto* controller = ComponentCast<ILayoutController>(c.get()))
      controllers_.push_back({controller, c.get()});
    if (auto* element = ComponentCast<ICanvasElement>(c.get()))
      elements_.push_back({element, c.get()});
  }
}

}  // namespace kp
