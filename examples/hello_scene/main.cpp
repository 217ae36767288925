// The tutorial: build a scene, run it headless for three and a half seconds, check what happened.
#include <cstdio>

#include "HelloScene.h"
#include "platform/testing/Harness.h"

int main() {
  kp::Harness harness;
  kp::BuildHelloScene(harness.scene());
  harness.RunSeconds(3.5);
  kp::HelloReport r = kp::ReadHelloReport(harness.scene());
  std::printf("updates %d, ticks %d, tween %s, height %.3f\n", r.updates, r.routineTicks,
              r.tweenCompleted ? "done" : "running", r.height);
  const bool ok = r.updates >= 209 && r.routineTicks == 3 && r.tweenCompleted && r.height > 1.999f && r.height < 2.001f;
  return ok ? 0 : 1;
}
