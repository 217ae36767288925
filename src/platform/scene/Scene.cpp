/*
 * Owns scene objects in a flat, creation-ordered list and takes them through creation, lookup and
 * destruction. Deferred destruction has two stages: marking empties handles and stops routines at
 * once, then ProcessDestruction drains the pending lists, sends OnDisable and OnDestroy and frees
 * the memory. The immediate forms run both stages in one call. The pending lists hold raw
 * pointers, so whatever frees an object or component must first take it out of them.
 */
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"

namespace kp {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() { DestroyAll(); }

SceneObject* Scene::NewObject(std::string name, Transform* parent, bool underConstruction) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject* raw = object.get();
  raw->underConstruction_ = underConstruction;
  objects_.push_back(std::move(object));
  // The tree may not span scenes, so a parent from elsewhere is refused and the object stays a
  // root of this scene.
  if (parent) {
    if (parent->gameObject()->scene() != this) {
      LogWarning("'{}': parent '{}' belongs to another scene; created as a root", raw->name(),
                 parent->gameObject()->name());
    } else {
      raw->transform_.SetParent(parent, false);
    }
  }
  return raw;
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) { return NewObject(std::move(name), parent, false); }

SceneObject* Scene::CreateObjectUnderConstruction(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

void Scene::FinishConstruction(SceneObject* root) {
  if (!root) return;
  // The flag is cleared on the tree before the first callback runs. An Awake that adds a component
  // to a later object would otherwise hit the early return in AttachComponent.
  for (Transform* t : root->transform()->GetDescendants(true)) t->gameObject()->underConstruction_ = false;
  root->RunCreationCallbacks();
}

void Scene::MarkDestroying(SceneObject* object) {
  for (Transform* t : object->transform()->GetDescendants(true)) {
    SceneObject* o = t->gameObject();
    // A descendant destroyed earlier in the frame is already marked, and so are its components.
    if (o->destroying_) continue;
    o->destroying_ = true;
    for (auto& c : o->components_) {
      if (c->destroying_) continue;
      // Dead first, so nothing run while stopping can start a routine on it.
      c->destroying_ = true;
      c->MarkDead();
      c->StopAllRoutines();
    }
    o->MarkDead();
  }
}

void Scene::Destroy(SceneObject* object, float delaySeconds) {
  // The flag also keeps an object from being queued twice.
  if (!object || object->destroying_) return;
  if (object->scene_ != this) {
    object->scene_->Destroy(object, delaySeconds);
    return;
  }
  if (delaySeconds > 0) {
    // The object is not marked yet, so it stays fully alive during the wait and can still be
    // destroyed sooner. The handle then turns empty and ProcessDestruction drops the entry. With
    // scaled time 10 and a delay of 2.5, it falls due at 12.5.
    timedDestroy_.push_back({Handle<SceneObject>(object), engine_->time().time() + delaySeconds});
    return;
  }
  MarkDestroying(object);
  pendingDestroy_.push_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroying_) return;
  component->destroying_ = true;
  component->MarkDead();
  component->StopAllRoutines();
  pendingComponentDestroy_.push_back(component);
}

void Scene::DestroyImmediate(SceneObject* object) {
  if (!object) return;
  if (object->scene_ != this) {
    object->scene_->DestroyImmediate(object);
    return;
  }
  DestroyNow(object);
}

void Scene::DestroyImmediate(Component* component) {
  if (!component) return;
  // A component already waiting for deferred destruction skips the marking but is still destroyed
  // now.
  if (!component->destroying_) {
    component->destroying_ = true;
    component->MarkDead();
    component->StopAllRoutines();
  }
  DestroyComponentNow(component);
}

void Scene::DestroyComponentNow(Component* component) {
  auto& pending = pendingComponentDestroy_;
  // Removed before the callbacks and the free below, so the pending list cannot keep a pointer to
  // a deleted component.
  pending.erase(std::remove(pending.begin(), pending.end(), component), pending.end());
  SceneObject* owner = component->owner_;
  if (component->enabledCallbacksCalled_) {
    // Cleared before the call, so a nested path that checks the flag does not send OnDisable a
    // second time.
    component->enabledCallbacksCalled_ = false;
    component->OnDisable();
  }
  // A component that never received Awake gets no OnDestroy either.
  if (component->awakened_) component->OnDestroy();
  engine_->Unregister(component);
  auto& list = owner->components_;
  // Searched only after the callbacks, since they may add or remove components and so invalidate
  // an earlier iterator. Erasing the entry frees the component.
  auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == component; });
  if (it != list.end()) list.erase(it);
}

void Scene::DestroyNow(SceneObject* object) {
  if (!object->destroying_) MarkDestroying(object);
  // Children first, on a snapshot: their callbacks may change the tree.
  std::vector<Transform*> children = object->transform()->children();
  for (Transform* child : children) {
    auto& v = object->transform()->children();
    // An earlier sibling's callbacks may have destroyed or moved this child. Only pointer values
    // are compared here, so a stale one is not dereferenced.
    if (std::find(v.begin(), v.end(), child) != v.end()) DestroyNow(child->gameObject());
  }
  // The index and the size reread on each pass allow for callbacks that add components. A late
  // addition is not awakened, because AttachComponent returns early on a destroying object, but it
  // still has to be unregistered here.
  for (size_t i = 0; i < object->components_.size(); ++i) {
    Component* c = object->components_[i].get();
    auto& pending = pendingComponentDestroy_;
    pending.erase(std::remove(pending.begin(), pending.end(), c), pending.end());
    if (c->enabledCallbacksCalled_) {
      c->enabledCallbacksCalled_ = false;
      c->OnDisable();
    }
    if (c->awakened_) c->OnDestroy();
    engine_->Unregister(c);
  }
  // Objects created by those callbacks under this one go too.
  while (!object->transform()->children().empty()) DestroyNow(object->transform()->children().back()->gameObject());
  // Unlinked before the free, so the parent's child list does not keep a pointer into a deleted
  // object.
  if (Transform* parent = object->transform_.parent_) parent->RemoveChild(&object->transform_);
  object->transform_.parent_ = nullptr;
  pendingDestroy_.erase(std::remove(pendingDestroy_.begin(), pendingDestroy_.end(), object), pendingDestroy_.end());
  // Looked up last because the nested calls and callbacks above can change objects_. Erasing the
  // entry frees the object together with its components.
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& o) { return o.get() == object; });
  assert(it != objects_.end());
  if (it != objects_.end()) objects_.erase(it);
}

void Scene::ProcessDestruction(double scaledNow) {
  for (size_t i = 0; i < timedDestroy_.size();) {
    if (!timedDestroy_[i].object) {
      timedDestroy_.erase(timedDestroy_.begin() + static_cast<long>(i));
    } else if (timedDestroy_[i].atScaledTime <= scaledNow) {
      SceneObject* o = timedDestroy_[i].object.get();
      // The entry is erased before Destroy is called, and the index stays put because the next
      // entry has moved into this position.
      timedDestroy_.erase(timedDestroy_.begin() + static_cast<long>(i));
      // Without a delay this marks the object and queues it for the loop below, so it goes in this
      // same call. An object since moved to another scene joins that scene's queue instead.
      Destroy(o);
    } else {
      ++i;
    }
  }
  // Callbacks may destroy more; keep going until nothing is pending.
  while (!pendingComponentDestroy_.empty() || !pendingDestroy_.empty()) {
    if (!pendingComponentDestroy_.empty()) {
      // Nothing is popped here: DestroyComponentNow and DestroyNow remove their own entry, which
      // is what lets the loop end. Components go first, while the objects that own them still
      // exist.
      DestroyComponentNow(pendingComponentDestroy_.front());
      continue;
    }
    DestroyNow(pendingDestroy_.front());
  }
}

void Scene::DestroyAll() {
  timedDestroy_.clear();
  while (!objects_.empty()) {
    // Roots first in creation order; DestroyNow removes whole trees.
    SceneObject* target = nullptr;
    // The search restarts on each pass, since destroying one tree may add or remove other objects.
    for (auto& o : objects_)
      if (!o->transform_.parent_) {
        target = o.get();
        break;
      }
    // With no root left, any remaining object will do, so that the loop still makes progress.
    if (!target) target = objects_.front().get();
    DestroyNow(target);
  }
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
}

// Hands over ownership without callbacks and without touching parent links. The object keeps its
// address, so existing handles and Transform pointers stay valid. Null means this scene does not
// own it.
std::unique_ptr<SceneObject> Scene::Release(SceneObject* object) {
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& o) { return o.get() == object; });
  if (it == objects_.end()) return nullptr;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  objects_.erase(it);
  return owned;
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
  object->scene_ = this;
  objects_.push_back(std::move(object));
}

void Scene::DontDestroyOnLoad(SceneObject* object) {
  if (!object || object->destroying_) return;
  Scene* persistent = engine_->persistentScene();
  if (!persistent || persistent == this || object->scene_ != this) return;
  if (object->transform_.parent_) {
    LogWarning("'{}' is not a root object: its root '{}' is kept across loads instead", object->name(),
               object->transform_.root()->gameObject()->name());
    // Moving a child alone would leave one tree owned by two scenes, so the whole tree goes.
    object = object->transform_.root()->gameObject();
  }
  // Each scene owns its objects in a flat list, so moving the root does not carry its descendants
  // along; they are transferred one by one.
  for (Transform* t : object->transform()->GetDescendants(true)) {
    if (auto owned = Release(t->gameObject())) persistent->Adopt(std::move(owned));
  }
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
  std::vector<SceneObject*> out;
  for (auto& o : objects_)
    if (!o->transform_.parent_) out.push_back(o.get());
  return out;
}

SceneObject* Scene::Find(std::string_view name) const {
  SceneObject* found = nullptr;
  ForEachSearchedScene([&](const Scene& s) {
    // A match in this scene wins; the persistent scene is visited second and must not replace it.
    if (found) return;
    for (auto& o : s.objects_)
      if (o->activeInHierarchy() && o->name() == name) {
        found = o.get();
        return;
      }
  });
  return found;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  // Collects every match and takes the first, so this scene's objects come before persistent ones.
  auto all = FindObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  ForEachSearchedScene([&](const Scene& s) {
    for (auto& o : s.objects_)
      if (o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
  });
  return out;
}

}  // namespace kp
