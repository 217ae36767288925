#pragma once

// Skeleton written by the lead: the methods below are what the engine calls.
// The tween module owns this file and completes it.

namespace kp {

class Engine;

class TweenManager {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager();

  // Frame loop (see Lifecycle.h for the order). Seconds.
  void UpdatePhysicsStep(float step);                        // tweens updating with the physics step
  void Update(float scaledDelta, float unscaledDelta);       // after Update and routines
  void LateUpdate(float scaledDelta, float unscaledDelta);   // after LateUpdate
  // Kills every tween and sequence (scene restart).
  void KillAll();
};

}  // namespace kp
