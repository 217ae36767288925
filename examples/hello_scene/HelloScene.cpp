/*
 * Puts one object in a scene whose component greets, counts and rises, and keeps the results in a
 * report of its own. The caller builds the scene, lets it run, then asks for the report; the
 * component is found again by type, and its height is read at that moment.
 */
#include "HelloScene.h"

#include "platform/log/Log.h"
#include "platform/routine/Routine.h"
#include "platform/routine/Waits.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenManager.h"

namespace kp {

namespace {

// Counts frames, ticks once a second from a routine, and floats its object up
// two units with a tween.
class Greeter : public Component {
 public:
  void Start() override {
    LogInfo("hello from '{}'", gameObject()->name());
    StartRoutine(Tick());
    TweenMoveY(engine()->tweens(), *transform(), 2.0f, 1.5f)
        .SetEase(Ease::InOutSine)
        .OnComplete([this] {
          report.tweenCompleted = true;
          LogInfo("'{}' reached y = {}", gameObject()->name(), transform()->position().y);
        });
  }
  void Update() override { ++report.updates; }

  HelloReport report;

 private:
  Routine Tick() {
    for (;;) {
      // The wait comes before the count, so a run of 3.5 s gives three ticks, near 1, 2 and 3 s.
      co_await WaitForSeconds(1.0f);
      ++report.routineTicks;
      LogInfo("tick {} at {:.2f} s", report.routineTicks, time().time());
    }
  }
};

}  // namespace

SceneObject* BuildHelloScene(Scene& scene) {
  SceneObject* hello = scene.CreateObject("Hello");
  hello->AddComponent<Greeter>();
  return hello;
}

HelloReport ReadHelloReport(Scene& scene) {
  auto* greeter = scene.FindObjectOfType<Greeter>();
  if (!greeter) return {};
  HelloReport r = greeter->report;
  r.height = greeter->transform()->position().y;
  return r;
}

}  // namespace kp
