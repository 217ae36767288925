#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/engine/EngineSystem.h"
#include "platform/input/InputEvent.h"
#include "platform/input/PointerState.h"
#include "platform/math/Vec2.h"

namespace kp {

class InputRecorder;
class InputSource;

// The player's input as the game reads it during a frame: the primary pointer
// and the text typed into a focused field. Add it to the engine before the UI
// system (systems begin frames in the order they were added).
//
// The app feeds raw events as they arrive (FeedPointer per SDL mouse or touch
// event, FeedText / FeedKey per text event); the start of each frame applies
// them. At most one change of the button applies per frame: a press and a
// release that arrive in the same frame are seen in two frames, later events
// wait their turn. Main thread only.
class Input : public EngineSystem {
 public:
  Input() = default;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // --- Fed by the app. ---
  // `position` in pixels with the origin bottom-left (see FromTopLeft). A move
  // is a feed with the button state unchanged.
  void FeedPointer(bool down, Vec2 position);
  void FeedPointer(bool down, float x, float y) { FeedPointer(down, Vec2{x, y}); }
  void FeedText(std::string_view utf8);
  void FeedKey(TextKey key);
  // Window coordinates (origin top-left, y down) to the pointer's bottom-left origin.
  static Vec2 FromTopLeft(float x, float y, float screenHeight) { return {x, screenHeight - y}; }

  // Applies the events that are due. The engine calls it through OnFrameBegin;
  // call it yourself only when this Input is not added to an engine.
  void BeginFrame();
  void OnFrameBegin() override { BeginFrame(); }

  // --- Read by the game during the frame. ---
  const PointerState& pointer() const { return pointer_; }
  bool pointerPressedThisFrame() const { return pointer_.pressedThisFrame; }
  bool pointerHeld() const { return pointer_.held; }
  bool pointerReleasedThisFrame() const { return pointer_.releasedThisFrame; }
  Vec2 pointerPosition() const { return pointer_.position; }
  // Text and key events of this frame, in order (for the focused text field).
  const std::vector<InputEvent>& textEvents() const { return textEvents_; }
  // Frames begun so far; the frame being run is frame() - 1.
  int64_t frame() const { return frame_; }

  // A focused text field asks for text input; the app turns the platform's text
  // input (and on-screen keyboard) on or off to match.
  void SetTextInputActive(bool active) { textInputActive_ = active; }
  bool textInputActive() const { return textInputActive_; }

  // A source replaces the fed events until it is detached with nullptr; it
  // must outlive its use. Events still waiting when a source is attached are dropped.
  void SetSource(InputSource* source);
  InputSource* source() const { return source_; }
  // Receives every event as it is applied, with the frame it applied in
  // (counted from the frame the recorder was attached); nullptr detaches.
  void SetRecorder(InputRecorder* recorder);

 private:
  void Enqueue(InputEvent event);

  PointerState pointer_;
  std::vector<InputEvent> textEvents_;
  std::deque<InputEvent> pending_;
  std::vector<InputEvent> applied_;
  std::vector<InputEvent> produced_;
  InputSource* source_ = nullptr;
  int64_t sourceStartFrame_ = 0;
  InputRecorder* recorder_ = nullptr;
  int64_t recorderStartFrame_ = 0;
  int64_t frame_ = 0;
  bool textInputActive_ = false;
};

}  // namespace kp
