/*
 * Plays a queue of scripted frames, one per call to Produce. The script methods each build on
 * Frame, which appends one frame's events to frames_, while last_ and down_ follow the pointer as
 * scripted, not as played, so that Move and Release can continue from the previous step.
 */
#include "platform/input/ScriptedInput.h"

#include <algorithm>
#include <cassert>

namespace kp {

void ScriptedInput::Produce(int64_t /*frame*/, std::vector<InputEvent>& events) {
  if (frames_.empty()) return;
  // An empty frame is popped like any other, which is how Wait lets time pass.
  for (InputEvent& e : frames_.front()) events.push_back(std::move(e));
  frames_.pop_front();
}

ScriptedInput& ScriptedInput::Frame(std::vector<InputEvent> events) {
  frames_.push_back(std::move(events));
  return *this;
}

ScriptedInput& ScriptedInput::Press(Vec2 at) {
  last_ = at;
  down_ = true;
  return Frame({InputEvent::Pointer(true, at)});
}

ScriptedInput& ScriptedInput::Move(Vec2 to) {
  last_ = to;
  return Frame({InputEvent::Pointer(down_, to)});
}

ScriptedInput& ScriptedInput::Release() { return Release(last_); }

ScriptedInput& ScriptedInput::Release(Vec2 at) {
  last_ = at;
  down_ = false;
  return Frame({InputEvent::Pointer(false, at)});
}

ScriptedInput& ScriptedInput::Wait(int frames) {
  assert(frames >= 0);
  for (int i = 0; i < frames; ++i) Frame({});
  return *this;
}

ScriptedInput& ScriptedInput::Tap(Vec2 at, int heldFrames) {
  assert(heldFrames >= 1);
  Press(at);
  // The press takes up one held frame itself: heldFrames = 3 gives a press, two empty frames and
  // the release.
  Wait(std::max(heldFrames, 1) - 1);
  return Release(at);
}

ScriptedInput& ScriptedInput::Drag(Vec2 from, Vec2 to, int frames) {
  assert(frames >= 1);
  frames = std::max(frames, 1);
  Press(from);
  // Starts at 1 because the press already covers `from`: 0 to 100 in 4 frames moves to 25, 50, 75
  // and 100, and the release follows in a frame of its own.
  for (int i = 1; i <= frames; ++i) Move(Vec2::LerpUnclamped(from, to, static_cast<float>(i) / static_cast<float>(frames)));
  return Release(to);
}

ScriptedInput& ScriptedInput::Type(std::string utf8) { return Frame({InputEvent::Text(std::move(utf8))}); }

ScriptedInput& ScriptedInput::Key(TextKey key) { return Frame({InputEvent::Key(key)}); }

ScriptedInput& ScriptedInput::AlsoInSameFrame(InputEvent event) {
  if (event.type == InputEvent::Type::Pointer) {
    last_ = event.position;
    down_ = event.down;
  }
  // Frames already played are gone from the queue, so after a finished script the event starts a
  // new frame.
  if (frames_.empty()) frames_.emplace_back();
  frames_.back().push_back(std::move(event));
  return *this;
}

}  // namespace kp
