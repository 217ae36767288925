/*
 * Drives each frame through a fixed sequence of system hooks, starts, component callbacks,
 * routines and tweens, ending with destruction and a possible scene change. Components sit in
 * three callback lists and a start queue, and remember their slot in each. Callbacks may add or
 * remove components while a list is being walked, so removal only blanks the slot and CompactLists
 * closes the gaps later.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/engine/EngineSystem.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"

namespace kp {

namespace {
// The index here is the one used by List and by a component's listSlot_, so the three orders must
// agree.
constexpr uint32_t kListBits[3] = {kCallsUpdate, kCallsFixedUpdate, kCallsLateUpdate};
}

Engine::Engine(uint64_t randomSeed) : random_(randomSeed) {
  prefs_ = std::make_unique<Prefs>(Prefs::InMemory());
  routines_ = std::make_unique<RoutineScheduler>(*this);
  tweens_ = std::make_unique<TweenManager>(*this);
  persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
  scene_ = std::make_unique<Scene>(*this, "Untitled");
}

Engine::~Engine() {
  // The scenes are emptied and reset by hand while the whole engine still exists: the callback
  // lists are declared after them and would otherwise be destroyed first.
  scene_->DestroyAll();
  persistent_->DestroyAll();
  tweens_->KillAll();
  scene_.reset();
  persistent_.reset();
}

void Engine::SetPrefs(std::unique_ptr<Prefs> prefs) {
  assert(prefs);
  if (prefs) prefs_ = std::move(prefs);
}

size_t Engine::NextSystemSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

void Engine::AddSystem(EngineSystem* system) {
  if (system && std::find(systems_.begin(), systems_.end(), system) == systems_.end()) {
    systems_.push_back(system);
    // Outdates the lookups cached by GetSystem, which compares this version before reusing a
    // pointer.
    ++systemsVersion_;
  }
}

void Engine::RemoveSystem(EngineSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
  ++systemsVersion_;
}

std::vector<Component*>& Engine::List(int index) {
  switch (index) {
    case 0:
      return updaters_;
    case 1:
      return fixedUpdaters_;
    default:
      return lateUpdaters_;
  }
}

void Engine::Register(Component* component) {
  for (int i = 0; i < 3; ++i) {
    if (!(component->callbackMask_ & kListBits[i])) continue;
    auto& list = List(i);
    component->listSlot_[i] = static_cast<int32_t>(list.size());
    list.push_back(component);
  }
}

// Blanks entries instead of erasing them, so other components' slots and a walk in progress stay
// valid. The pointer comparison keeps a stale slot from blanking another component.
void Engine::Unregister(Component* component) {
  for (int i = 0; i < 3; ++i) {
    int32_t slot = component->listSlot_[i];
    if (slot < 0) continue;
    auto& list = List(i);
    if (static_cast<size_t>(slot) < list.size() && list[static_cast<size_t>(slot)] == component) {
      list[static_cast<size_t>(slot)] = nullptr;
      listsDirty_ = true;
    }
    component->listSlot_[i] = -1;
  }
  if (component->startSlot_ >= 0) {
    auto slot = static_cast<size_t>(component->startSlot_);
    if (slot < pendingStart_.size() && pendingStart_[slot] == component) pendingStart_[slot] = nullptr;
    component->startSlot_ = -1;
  }
}

void Engine::QueueStart(Component* component) {
  if (component->started_ || component->startSlot_ >= 0) return;
  component->startSlot_ = static_cast<int32_t>(pendingStart_.size());
  pendingStart_.push_back(component);
}

void Engine::RunPendingStarts() {
  // Starts may queue more (objects created in Start): the same pass takes them.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    pendingStart_[i] = nullptr;
    c->startSlot_ = -1;
    // Disabled since it was queued: it is queued again by its next OnEnable.
    if (c->started_ || !c->enabledCallbacksCalled_ || c->destroying_) continue;
    // Set before the call, so a QueueStart from inside Start is ignored.
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

void Engine::RunCallbackList(std::vector<Component*>& list, void (Component::*callback)()) {
  // Indexing (not iterators): callbacks may add components, which land past `n`.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // A component that is registered but not yet started is passed over, so Start comes before its
    // first callback here.
    if (c && c->started_ && c->enabledCallbacksCalled_ && !c->destroying_) (c->*callback)();
  }
}

void Engine::CompactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  for (int i = 0; i < 3; ++i) {
    auto& list = List(i);
    // The write position never passes the read position, so no unread entry is overwritten: [A,
    // null, C] becomes [A, C] and C's slot goes from 2 to 1.
    size_t out = 0;
    for (Component* c : list) {
      if (!c) continue;
      c->listSlot_[i] = static_cast<int32_t>(out);
      list[out++] = c;
    }
    list.resize(out);
  }
}

void Engine::Frame(float unscaledDelta) {
  inFrame_ = true;
  clock_.BeginFrame(unscaledDelta);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnFrameBegin();
  RunPendingStarts();
  while (clock_.BeginFixedStep()) {
    const float step = clock_.fixedDeltaTime();
    RunCallbackList(fixedUpdaters_, &Component::FixedUpdate);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnPhysicsStep(step);
    ++simulatedSteps_;
    routines_->RunFixedStep();
    tweens_->UpdatePhysicsStep(step);
    clock_.EndFixedStep();
  }
  // Components queued during the fixed steps get their Start here, before this frame's Update.
  RunPendingStarts();
  RunCallbackList(updaters_, &Component::Update);
  routines_->RunAfterUpdate();
  tweens_->Update(clock_.deltaTime(), clock_.unscaledDeltaTime());
  RunCallbackList(lateUpdaters_, &Component::LateUpdate);
  tweens_->LateUpdate(clock_.deltaTime(), clock_.unscaledDeltaTime());
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnRender();
  routines_->RunEndOfFrame();
  scene_->ProcessDestruction(clock_.time());
  persistent_->ProcessDestruction(clock_.time());
  CompactLists();
  if (pendingLoad_) {
    // Moved out first, so a load requested while this one is being built becomes the new pending
    // one and runs at the end of the next frame.
    auto load = std::move(pendingLoad_);
    ReplaceScene(load->name, load->buildIndex, load->build);
  }
  inFrame_ = false;
}

// Component callbacks must use ReplaceSceneAtEndOfFrame instead: this destroys the scene at once
// and compacts the lists, which would shift entries under a walk in progress.
void Engine::ReplaceScene(const std::string& name, int buildIndex, const std::function<void(Scene&)>& build) {
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneUnloading();
  // The old scene's disable and destroy callbacks all run before anything new is created.
  scene_->DestroyAll();
  // From here until the new scene is made scene_ is null, so scene() must not be used in between.
  scene_.reset();
  CompactLists();
  scene_ = std::make_unique<Scene>(*this, name);
  scene_->buildIndex = buildIndex;
  clock_.MarkLevelLoaded();
  if (build) build(*scene_);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->OnSceneLoaded();
}

void Engine::ReplaceSceneAtEndOfFrame(const std::string& name, int buildIndex, std::function<void(Scene&)> build) {
  if (pendingLoad_) LogWarning("scene load '{}' replaces the pending load of '{}'", name, pendingLoad_->name);
  pendingLoad_ = std::make_unique<PendingLoad>(PendingLoad{name, buildIndex, std::move(build)});
}

template <class F>
void Engine::ForEachActiveComponent(F&& f) {
  // Each scene's components are collected before its first callback, since a callback may change
  // the object lists. The shared token can still be read after its component is gone; a component
  // merely disabled meanwhile is still called.
  for (Scene* s : {scene_.get(), persistent_.get()}) {
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> list;
    for (auto& o : s->objects())
      for (auto& c : o->components())
        if (c->isActiveAndEnabled()) list.emplace_back(c.get(), c->lifeToken());
    for (auto& [c, life] : list)
      if (life->alive) f(c);
  }
}

void Engine::NotifyApplicationPause(bool paused) {
  ForEachActiveComponent([&](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::NotifyApplicationQuit() {
  ForEachActiveComponent([&](Component* c) { c->OnApplicationQuit(); });
}

}  // namespace kp
