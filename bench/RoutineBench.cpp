#include <benchmark/benchmark.h>

#include <vector>

#include "platform/routine/Routine.h"
#include "platform/testing/Harness.h"

namespace {

struct Owner : kp::Component {};

kp::Routine EveryFrame(int* ticks) {
  for (;;) {
    co_await kp::NextFrame();
    ++*ticks;
  }
}

kp::Routine Sleeping() { co_await kp::WaitForSeconds(1e6f); }

// One frame in which `range(0)` routines each resume once (NextFrame loops),
// beside 1,000 routines whose timed wait is not due.
void BM_RoutinesResumedPerFrame(benchmark::State& state) {
  kp::Harness h;
  h.engine().time().SetFixedDeltaTime(1000.0f);  // no physics steps
  auto* owner = h.Create("owner")->AddComponent<Owner>();
  int ticks = 0;
  for (int i = 0; i < state.range(0); ++i) owner->StartRoutine(EveryFrame(&ticks));
  for (int i = 0; i < 1000; ++i) owner->StartRoutine(Sleeping());
  h.Step();
  for (auto _ : state) h.Step();
  benchmark::DoNotOptimize(ticks);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutinesResumedPerFrame)->Arg(100)->Arg(1000);

// Start (run to the first wait) and stop by handle: the cost of a short-lived
// effect routine, coroutine frame allocation included.
void BM_StartAndStop(benchmark::State& state) {
  kp::Harness h;
  auto* owner = h.Create("owner")->AddComponent<Owner>();
  for (auto _ : state) {
    kp::RoutineHandle handle = owner->StartRoutine(Sleeping());
    owner->StopRoutine(handle);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StartAndStop);

}  // namespace
