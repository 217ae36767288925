#pragma once

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineSystem.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineScheduler.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"

namespace kp::routinetest {

// What the routines under test did, as "label@frame:phase" lines, where phase
// names the last frame-loop stage that ran before the line was written.
struct Recorder {
  Engine* engine = nullptr;
  std::string phase = "outside";
  std::vector<std::string> lines;

  void Add(std::string_view label) {
    lines.push_back(fmt::format("{}@{}:{}", label, engine->time().frameCount(), phase));
  }
};

// Writes a line when the coroutine frame holding it is destroyed.
struct FrameGuard {
  Recorder* recorder;
  std::string label;
  ~FrameGuard() { recorder->lines.push_back(label + " destroyed"); }
};

// Engine-side stages of the frame.
class PhaseSystem : public EngineSystem {
 public:
  explicit PhaseSystem(Recorder* recorder) : recorder_(recorder) {}
  void OnFrameBegin() override { recorder_->phase = "begin"; }
  void OnPhysicsStep(float) override { recorder_->phase = "physics"; }
  void OnRender() override { recorder_->phase = "render"; }

 private:
  Recorder* recorder_;
};

// Component-side stages; the first updater created, so it runs first.
class PhaseProbe : public Component {
 public:
  explicit PhaseProbe(Recorder* recorder) : recorder_(recorder) {}
  void FixedUpdate() override {
    recorder_->phase = "fixed";
    ++fixedUpdates;
  }
  void Update() override { recorder_->phase = "update"; }
  void LateUpdate() override { recorder_->phase = "late"; }
  int fixedUpdates = 0;

 private:
  Recorder* recorder_;
};

// A component to own routines; runs `onUpdate` in its Update when set.
class Host : public Component {
 public:
  void Update() override {
    if (onUpdate) onUpdate();
  }
  std::function<void()> onUpdate;
};

template <class Wait>
Routine MarkAround(Recorder* r, std::string label, Wait wait) {
  r->Add(label + " before");
  co_await wait;
  r->Add(label + " after");
}

// Marks each time it resumes after `Wait`, forever.
template <class Wait>
Routine MarkEach(Recorder* r, std::string label, Wait wait) {
  FrameGuard guard{r, label};
  for (;;) {
    co_await wait;
    r->Add(label);
  }
}

class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() {
    recorder.engine = &engine;
    engine.AddSystem(&phases);
    probe = scene().CreateObject("Phases")->AddComponent<PhaseProbe>(&recorder);
  }

  Scene& scene() { return engine.scene(); }
  RoutineScheduler& routines() { return engine.routines(); }

  Host* AddHost(std::string name, Transform* parent = nullptr) {
    return scene().CreateObject(std::move(name), parent)->AddComponent<Host>();
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine.Frame(1.0f / 60.0f);
      recorder.phase = "outside";
    }
  }

  std::vector<std::string> TakeLines() { return std::exchange(recorder.lines, {}); }

  // Declared before the engine: routines ended by the engine's destruction
  // still write here.
  Recorder recorder;
  PhaseSystem phases{&recorder};
  Engine engine;
  PhaseProbe* probe = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace kp::routinetest
