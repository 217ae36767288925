#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ComponentCast.h"
#include "platform/scene/Handle.h"
#include "platform/scene/SceneObject.h"

namespace kp {

class Engine;

// Owns the objects of one loaded scene. Queries over "the scene" also see the
// engine's persistent objects (those kept across loads). Objects are kept in
// creation order, which is the order of every query result.
class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();  // destroys every object with its callbacks
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  int buildIndex = -1;

  // An empty, active object; under `parent` (local pose identity) when given.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr);

  // Building a tree without callbacks (the template loader uses this): objects
  // made by CreateObjectUnderConstruction get no Awake/OnEnable until
  // FinishConstruction(root) runs them for the whole tree in hierarchy order.
  SceneObject* CreateObjectUnderConstruction(std::string name, Transform* parent = nullptr);
  void FinishConstruction(SceneObject* root);

  // Deferred to the end of the frame; `delaySeconds` of scaled time first.
  void Destroy(SceneObject* object, float delaySeconds = 0);
  void Destroy(Component* component);
  void DestroyImmediate(SceneObject* object);
  void DestroyImmediate(Component* component);

  // Moves a root object (and its tree) into the engine's persistent set.
  void DontDestroyOnLoad(SceneObject* object);

  // Root objects in creation order (this scene only).
  std::vector<SceneObject*> GetRootObjects() const;
  // Every object in creation order (this scene only), incl. inactive and destroying.
  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }

  // First active object with that name (searching persistent objects too).
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;

  // Every component of type T (class or interface) on objects active in the
  // hierarchy (disabled components included), or on every object if includeInactive. Objects destroyed this frame are still seen
  // until the end of the frame; DestroyImmediate removes them at once.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachSearchedScene([&](const Scene& s) {
      for (auto& o : s.objects_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
          if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
      }
    });
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachSearchedScene([&](const Scene& s) {
      if (found) return;
      for (auto& o : s.objects_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
          auto* t = ComponentCast<T>(c.get());
          if (t) {
            found = t;
            return;
          }
        }
      }
    });
    return found;
  }

  // --- Engine use. ---
  // Finishes the deferred and timed destruction that is due. Called at the end of the frame.
  void ProcessDestruction(double scaledNow);
  // Destroys every object (old scene unload): disable and destroy callbacks all run here.
  void DestroyAll();

 private:
  friend class SceneObject;
  friend class Engine;

  template <class F>
  void ForEachSearchedScene(F&& f) const;
  SceneObject* NewObject(std::string name, Transform* parent, bool underConstruction);
  void MarkDestroying(SceneObject* object);
  void DestroyNow(SceneObject* object);
  void DestroyComponentNow(Component* component);
  void Adopt(std::unique_ptr<SceneObject> object);
  std::unique_ptr<SceneObject> Release(SceneObject* object);

  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  // Destroyed this frame, owned here until the end of the frame.
  std::vector<SceneObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  struct TimedDestroy {
    Handle<SceneObject> object;
    double atScaledTime;
  };
  std::vector<TimedDestroy> timedDestroy_;
};

}  // namespace kp

#include "platform/engine/Engine.h"

namespace kp {
template <class F>
void Scene::ForEachSearchedScene(F&& f) const {
  f(*this);
  const Scene* persistent = engine_->persistentScene();
  if (persistent && persistent != this) f(*persistent);
}
}  // namespace kp
