/*
 * Keeps each object's active state in step with its ancestors and turns changes into Awake,
 * OnEnable and OnDisable calls. SetActive leads to RefreshActiveInHierarchy, which notifies this
 * object's components and then descends to the children. Trees built without callbacks enter
 * through RunCreationCallbacks instead. Any callback may destroy or deactivate what is being
 * walked, so state is checked again after each one.
 */
#include "platform/scene/SceneObject.h"

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

namespace kp {

namespace {

// Components and children may be destroyed by the callbacks we are sending, so
// walks take a snapshot with life tokens and skip what died.
std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> Snapshot(
    const std::vector<std::unique_ptr<Component>>& items) {
  std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> out;
  out.reserve(items.size());
  // The token is shared, so it can still be read after the component itself has been freed.
  for (auto& item : items) out.emplace_back(item.get(), item->lifeToken());
  return out;
}

std::vector<std::pair<SceneObject*, std::shared_ptr<LifeToken>>> Snapshot(const std::vector<Transform*>& items) {
  std::vector<std::pair<SceneObject*, std::shared_ptr<LifeToken>>> out;
  out.reserve(items.size());
  for (Transform* item : items) out.emplace_back(item->gameObject(), item->gameObject()->lifeToken());
  return out;
}

}  // namespace

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), transform_(*this), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    LogWarning("'{}': layer {} is outside 0..31; keeping {}", name_, layer, layer_);
    return;
  }
  layer_ = layer;
}

void SceneObject::SetLayerRecursively(int layer) {
  for (Transform* t : transform_.GetDescendants(true)) t->gameObject()->SetLayer(layer);
}

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component, uint32_t callbackMask) {
  Component* raw = component.get();
  raw->owner_ = this;
  raw->callbackMask_ = callbackMask;
  components_.push_back(std::move(component));
  Engine& engine = scene_->engine();
  engine.Register(raw);
  // Awake is not lost for an inactive or unfinished object: Activate sends it later, on first
  // activation or when construction finishes.
  if (underConstruction_ || destroying_ || !activeInHierarchy_) return raw;
  auto life = raw->lifeToken();
  // Set before the call, so an Awake that switches its object off and on again is not awakened
  // twice by Activate.
  raw->awakened_ = true;
  raw->Awake();
  // Awake may have destroyed or disabled the component, turned the object off, or already caused
  // OnEnable to run, so each case is ruled out first.
  if (life->alive && raw->enabled_ && activeInHierarchy_ && !raw->enabledCallbacksCalled_) raw->CallOnEnable();
  return raw;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void SceneObject::RefreshActiveInHierarchy() {
  Transform* parent = transform_.parent();
  // Under an inactive parent, SetActive(true) only records activeSelf_; this stays false and no
  // callbacks run.
  bool now = activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
  // Children depend on this value alone, so if it has not changed the subtree needs no visit.
  if (now == activeInHierarchy_) return;
  // Stored before the callbacks, so they see the new state and a nested SetActive compares against
  // it.
  activeInHierarchy_ = now;
  auto self = lifeToken();
  if (!underConstruction_ && !destroying_) {
    if (now)
      Activate();
    else
      Deactivate();
  }
  if (!self->alive) return;  // destroyed by one of the callbacks
  for (auto& [child, life] : Snapshot(transform_.children())) {
    if (!life->alive) continue;
    child->RefreshActiveInHierarchy();
  }
}

void SceneObject::Activate() {
  for (auto& [c, life] : Snapshot(components_)) {
    if (!life->alive) continue;
    if (!activeInHierarchy_) break;  // a callback turned us off again
    if (!c->awakened_) {
      c->awakened_ = true;
      c->Awake();
      if (!life->alive) continue;
    }
    if (c->enabled_ && !c->enabledCallbacksCalled_ && activeInHierarchy_) c->CallOnEnable();
  }
}

void SceneObject::Deactivate() {
  for (auto& [c, life] : Snapshot(components_)) {
    if (!life->alive) continue;
    // Only components that were sent OnEnable get the matching OnDisable.
    if (c->enabledCallbacksCalled_) c->CallOnDisable();
  }
}

void SceneObject::RunCreationCallbacks() {
  auto self = lifeToken();
  // Activate skips components already awakened, so one that an earlier callback of this batch
  // brought up does not get Awake again.
  if (activeInHierarchy_ && !destroying_) Activate();
  if (!self->alive) return;
  for (auto& [child, life] : Snapshot(transform_.children())) {
    if (!life->alive) continue;
    child->RunCreationCallbacks();
  }
}

}  // namespace kp
