#pragma once

#include <vector>

#include "platform/scene/Handle.h"

namespace kp {

class Component;
class ICanvasElement;
class ILayoutController;
class SceneObject;

// The components of one object that the canvas works with each frame (its
// layout controllers and its canvas elements, in component order), looked up
// again only when the object's components change.
class CanvasParts {
 public:
  struct Controller {
    ILayoutController* controller;
    const Component* component;
  };
  struct Element {
    ICanvasElement* element;
    const Component* component;
  };

  // Brings the lists up to date with `object`'s components.
  void Refresh(const SceneObject& object);

  const std::vector<Controller>& controllers() const { return controllers_; }
  const std::vector<Element>& elements() const { return elements_; }

 private:
  bool Unchanged(const SceneObject& object) const;

  // Every component as last seen; a live handle at the same address is the
  // same component.
  std::vector<Handle<Component>> seen_;
  std::vector<Controller> controllers_;
  std::vector<Element> elements_;
};

}  // namespace kp
