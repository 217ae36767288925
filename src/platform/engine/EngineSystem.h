#pragma once

namespace kp {

// A subsystem that plugs into the frame loop (physics, input, rendering, audio).
// Each hook runs at its place in the frame order documented in Lifecycle.h.
// Systems are called in the order they were added.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Start of a frame, before any fixed step (input polling).
  virtual void OnFrameBegin() {}
  // Inside each fixed step, after every FixedUpdate; `step` in seconds.
  virtual void OnPhysicsStep(float /*step*/) {}
  // After Update, LateUpdate and the late tweens: draw the frame.
  virtual void OnRender() {}
  // The active scene is about to be unloaded / a new one was just created.
  virtual void OnSceneUnloading() {}
  virtual void OnSceneLoaded() {}
};

}  // namespace kp
