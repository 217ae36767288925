#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/input/InputSource.h"
#include "platform/math/Vec2.h"

namespace kp {

// Input written as a script, for tests and the autoplayer. Each call appends
// the events of one or more coming frames; frames run in the order scripted,
// one per engine frame, and an exhausted script leaves the pointer as it was.
// Positions are in pixels, origin bottom-left.
//
//   script.Tap({100, 200});                 // press, held one frame, release
//   script.Drag({100, 200}, {300, 200}, 10);
class ScriptedInput : public InputSource {
 public:
  void Produce(int64_t frame, std::vector<InputEvent>& events) override;

  // Frames that still have something to play.
  size_t pendingFrames() const { return frames_.size(); }
  bool done() const { return frames_.empty(); }

  // One frame: the pointer goes down at `at`.
  ScriptedInput& Press(Vec2 at);
  // One frame: the pointer (held or not) moves to `to`.
  ScriptedInput& Move(Vec2 to);
  // One frame: the pointer is released where it is.
  ScriptedInput& Release();
  // One frame: released at `at`.
  ScriptedInput& Release(Vec2 at);
  // `frames` frames without events (0 is allowed and adds nothing).
  ScriptedInput& Wait(int frames);
  // Press, then `heldFrames` frames later (at least 1) the release.
  ScriptedInput& Tap(Vec2 at, int heldFrames = 1);
  // Press at `from`, `frames` frames (at least 1) of even steps to `to`, release there.
  ScriptedInput& Drag(Vec2 from, Vec2 to, int frames);
  // One frame each: typed text, an editing key.
  ScriptedInput& Type(std::string utf8);
  ScriptedInput& Key(TextKey key);
  // Adds events to the last scripted frame (or a new one when there is none).
  ScriptedInput& AlsoInSameFrame(InputEvent event);

 private:
  ScriptedInput& Frame(std::vector<InputEvent> events);

  std::deque<std::vector<InputEvent>> frames_;
  Vec2 last_;  // where the script left the pointer
  bool down_ = false;
};

}  // namespace kp
