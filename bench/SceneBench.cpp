#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/testing/Harness.h"

namespace {

constexpr int kCount = 10000;

struct Counter : kp::Component {
  void Update() override { ++ticks; }
  int ticks = 0;
};

// One frame of a scene with 10,000 components that have an Update.
void BM_SceneUpdate(benchmark::State& state) {
  kp::Harness h;
  h.engine().time().SetFixedDeltaTime(1000.0f);  // the frame, not physics steps
  std::vector<Counter*> counters;
  for (int i = 0; i < kCount; ++i) counters.push_back(h.Create("c")->AddComponent<Counter>());
  h.Step();
  for (auto _ : state) h.Step();
  benchmark::DoNotOptimize(counters.front()->ticks);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SceneUpdate);

struct Base {
  virtual ~Base() = default;
  virtual void Update() = 0;
};
struct Derived : Base {
  void Update() override { ++ticks; }
  int ticks = 0;
};

// The floor: the same number of plain virtual calls over heap objects.
void BM_VirtualLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<Base>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<Derived>());
  for (auto _ : state) {
    for (auto& o : objects) o->Update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_VirtualLoop);

}  // namespace
