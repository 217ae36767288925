#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"

namespace {

// One frame of tween updates with 1,500 tweens running: the pool's full
// capacity. A stage-like mix: 1,000 getter/setter value tweens (fades, fills,
// counters) and 500 transform tweens (moves, rotations, scale punches) on 500
// objects, all endless so that none ends during the run.
void BM_TweenUpdate(benchmark::State& state) {
  kp::Engine engine;
  kp::TweenManager& tweens = engine.tweens();
  std::vector<float> values(1000, 0.0f);
  for (float& v : values)
    kp::TweenTo(tweens, [&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 0.75f)
        .SetLoops(-1, kp::LoopType::Yoyo);
  for (int i = 0; i < 500; ++i) {
    kp::Transform& t = *engine.scene().CreateObject("Prop")->transform();
    switch (i % 3) {
      case 0:
        kp::TweenMove(tweens, t, kp::Vec3(1, 2, 3), 1.0f).SetLoops(-1, kp::LoopType::Yoyo);
        break;
      case 1:
        kp::TweenRotate(tweens, t, kp::Vec3(0, 360, 0), 2.0f, kp::RotateMode::FastBeyond360).SetLoops(-1);
        break;
      default:
        kp::TweenPunchScale(tweens, t, kp::Vec3(0.2f, 0.2f, 0.2f), 0.5f).SetLoops(-1);
        break;
    }
  }
  tweens.Update(1.0f / 60, 1.0f / 60);  // every tween started
  for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * 1500);
}
BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond);

// Create a sequence of three moves, play one frame of it and kill it: the cost
// of a short effect, pool reuse included.
void BM_SequenceCreatePlayKill(benchmark::State& state) {
  kp::Engine engine;
  kp::TweenManager& tweens = engine.tweens();
  kp::Transform& t = *engine.scene().CreateObject("Prop")->transform();
  for (auto _ : state) {
    kp::Sequence s = kp::CreateSequence(tweens)
                         .Append(kp::TweenMove(tweens, t, kp::Vec3(1, 0, 0), 0.2f))
                         .Append(kp::TweenScale(tweens, t, 1.2f, 0.1f))
                         .Join(kp::TweenRotate(tweens, t, kp::Vec3(0, 90, 0), 0.1f));
    tweens.Update(1.0f / 60, 1.0f / 60);
    s.Kill();
  }
}
BENCHMARK(BM_SequenceCreatePlayKill)->Unit(benchmark::kMicrosecond);

}  // namespace
