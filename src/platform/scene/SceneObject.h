#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/ComponentCast.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

namespace kp {

class Component;
class Scene;
template <class T>
constexpr uint32_t ComponentCallbacksOf();

// An object in the scene graph: a name, a tag, a layer (0..31), an active flag,
// a transform and an ordered list of components. Owned by its Scene; create
// with Scene::CreateObject or by instantiating a template.
class SceneObject : public Object {
 public:
  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  Scene* scene() const { return scene_; }
  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  // 0..31; other values are refused with a warning.
  void SetLayer(int layer);
  void SetLayerRecursively(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Destroy called (deferred or not): handles are empty, updates stopped.
  bool destroying() const { return destroying_; }

  // --- Components. ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component), ComponentCallbacksOf<T>());
    return raw;
  }
  // Type-erased form used by the asset loader; mask from ComponentCallbacksOf.
  Component* AttachComponent(std::unique_ptr<Component> component, uint32_t callbackMask);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // T may be a component class or an interface a component implements.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    return out;
  }
  // This object, then its ancestors; inactive objects only when asked.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      const SceneObject* o = t->gameObject();
      if (!includeInactive && !o->activeInHierarchy()) continue;
      if (auto* found = o->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  // This object, then its descendants depth first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* found = GetComponent<T>()) return found;
    for (Transform* child : transform_.children())
      if (auto* found = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children())
      child->gameObject()->CollectInChildren<T>(out, includeInactive);
  }
  // Recomputes activeInHierarchy for this subtree after a parent or flag change
  // and sends the enable/disable callbacks that the change implies.
  void RefreshActiveInHierarchy();
  void Activate();    // became active in hierarchy
  void Deactivate();  // became inactive in hierarchy
  // Awake/OnEnable for this finished tree, in hierarchy order.
  void RunCreationCallbacks();

  Scene* scene_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  // Built by a template loader: no callbacks until the whole tree is built.
  bool underConstruction_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace kp

#include "platform/scene/Component.h"
