#pragma once

// The engine's tutorial scene: one object, one component, one routine, one tween.
// Built into any scene; the hello_scene example and the headless app both run it.

namespace kp {

class Scene;
class SceneObject;

// Adds the "Hello" object with its Greeter component to `scene`.
SceneObject* BuildHelloScene(Scene& scene);

// What the greeter has done so far, for the example's own check.
struct HelloReport {
  int updates = 0;
  int routineTicks = 0;  // one per scaled second
  bool tweenCompleted = false;
  float height = 0;  // the tweened y position
};
HelloReport ReadHelloReport(Scene& scene);

}  // namespace kp
