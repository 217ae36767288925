#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Random.h"
#include "platform/scene/Layers.h"
#include "platform/time/Clock.h"

namespace kp {

class Component;
class EngineSystem;
class Prefs;
class RoutineScheduler;
class Scene;
class TweenManager;

// Owns the clock, the random source, the active scene, the persistent objects
// and the core systems, and runs frames in the order written in Lifecycle.h.
// There is no global engine: components reach it through their scene.
class Engine {
 public:
  explicit Engine(uint64_t randomSeed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Clock& time() { return clock_; }
  const Clock& time() const { return clock_; }
  Random& random() { return random_; }
  LayerTable& layers() { return layers_; }
  const LayerTable& layers() const { return layers_; }
  RoutineScheduler& routines() { return *routines_; }
  TweenManager& tweens() { return *tweens_; }

  // The active scene; there always is one (an empty "Untitled" at first).
  Scene& scene() { return *scene_; }
  // Objects kept across scene loads live here.
  Scene* persistentScene() const { return persistent_.get(); }

  // The preferences store the game reads and writes (in-memory by default).
  Prefs& prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<Prefs> prefs);

  // Wanted frames per second for a windowed run; headless runs ignore it.
  int targetFrameRate = 60;

  // Subsystems (physics, input, render, audio) are owned by whoever adds them
  // and must outlive the engine's use of them, or be removed first.
  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);
  // The first system of type T; remembered until the systems change, since
  // components ask for theirs every step.
  template <class T>
  T* GetSystem() const {
    const size_t slot = SystemSlotOf<T>();
    if (slot >= foundSystems_.size()) foundSystems_.resize(slot + 1);
    FoundSystem& found = foundSystems_[slot];
    if (found.systemsVersion != systemsVersion_) {
      T* first = nullptr;
      for (EngineSystem* s : systems_)
        if ((first = dynamic_cast<T*>(s))) break;
      found = {first, systemsVersion_};
    }
    return static_cast<T*>(found.system);
  }

  // Physics steps simulated so far: what the world looks like changes only
  // when this does (or when something is moved by hand).
  int64_t simulatedSteps() const { return simulatedSteps_; }

  // Runs one frame of `unscaledDelta` real seconds.
  void Frame(float unscaledDelta);
  // True from the start of Frame until it returns (callbacks run inside it).
  bool inFrame() const { return inFrame_; }
  // Replaces the active scene: the old one's disable/destroy callbacks all run
  // before `build` creates the new one. `build` fills the new, empty scene.
  void ReplaceScene(const std::string& name, int buildIndex, const std::function<void(Scene&)>& build);
  // Asks for ReplaceScene at the end of the current frame (what loading does
  // when called from a component).
  void ReplaceSceneAtEndOfFrame(const std::string& name, int buildIndex, std::function<void(Scene&)> build);

  // Application notifications, forwarded to every active component.
  void NotifyApplicationPause(bool paused);
  void NotifyApplicationQuit();

  // --- Used by scene objects and components. ---
  void Register(Component* component);
  void Unregister(Component* component);
  void QueueStart(Component* component);

 private:
  struct FoundSystem {
    void* system = nullptr;  // a T*, for the type of the slot
    uint64_t systemsVersion = 0;
  };
  static size_t NextSystemSlot();
  template <class T>
  static size_t SystemSlotOf() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }

  std::vector<Component*>& List(int index);
  void RunPendingStarts();
  void RunCallbackList(std::vector<Component*>& list, void (Component::*callback)());
  void CompactLists();
  template <class F>
  void ForEachActiveComponent(F&& f);

  Clock clock_;
  Random random_;
  LayerTable layers_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<TweenManager> tweens_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scene> scene_;
  std::vector<EngineSystem*> systems_;
  uint64_t systemsVersion_ = 1;  // bumped by every change of systems_
  mutable std::vector<FoundSystem> foundSystems_;
  int64_t simulatedSteps_ = 0;

  std::vector<Component*> updaters_;
  std::vector<Component*> fixedUpdaters_;
  std::vector<Component*> lateUpdaters_;
  std::vector<Component*> pendingStart_;
  bool listsDirty_ = false;
  bool inFrame_ = false;

  struct PendingLoad {
    std::string name;
    int buildIndex;
    std::function<void(Scene&)> build;
  };
  std::unique_ptr<PendingLoad> pendingLoad_;
};

}  // namespace kp
