/*
 * Queues pointer, text and key events and applies them at the start of a frame. Fed events and
 * those of an attached source both pass through Enqueue into pending_. BeginFrame drains that
 * queue into pointer_ and textEvents_, hands the applied events to the recorder and advances
 * frame_, from which source and recorder frames are counted.
 */
#include "platform/input/Input.h"

#include "platform/input/InputRecorder.h"
#include "platform/input/InputSource.h"

namespace kp {

void Input::FeedPointer(bool down, Vec2 position) {
  if (!source_) Enqueue(InputEvent::Pointer(down, position));
}

void Input::FeedText(std::string_view utf8) {
  if (!source_ && !utf8.empty()) Enqueue(InputEvent::Text(std::string(utf8)));
}

void Input::FeedKey(TextKey key) {
  if (!source_) Enqueue(InputEvent::Key(key));
}

void Input::Enqueue(InputEvent event) { pending_.push_back(std::move(event)); }

void Input::SetSource(InputSource* source) {
  if (source == source_) return;
  source_ = source;
  sourceStartFrame_ = frame_;
  pending_.clear();
}

void Input::SetRecorder(InputRecorder* recorder) {
  recorder_ = recorder;
  recorderStartFrame_ = frame_;
}

void Input::BeginFrame() {
  if (source_) {
    produced_.clear();
    source_->Produce(frame_ - sourceStartFrame_, produced_);
    for (InputEvent& e : produced_) Enqueue(std::move(e));
  }

  pointer_.pressedThisFrame = false;
  pointer_.releasedThisFrame = false;
  textEvents_.clear();
  applied_.clear();

  bool changed = false;
  // Stopping before the pop keeps the blocked event and those behind it in order: down, up, down
  // fed together apply as press, release, press over three frames.
  while (!pending_.empty()) {
    InputEvent& e = pending_.front();
    if (e.type == InputEvent::Type::Pointer) {
      const bool transition = e.down != pointer_.held;
      if (transition && changed) break;  // the second change of the button waits a frame
      if (transition) {
        changed = true;
        pointer_.held = e.down;
        pointer_.pressedThisFrame = e.down;
        pointer_.releasedThisFrame = !e.down;
      }
      pointer_.position = e.position;
    } else {
      // Copied, because applied_ takes over the event itself below.
      textEvents_.push_back(e);
    }
    applied_.push_back(std::move(e));
    pending_.pop_front();
  }

  if (recorder_) recorder_->RecordFrame(frame_ - recorderStartFrame_, applied_);
  ++frame_;
}

}  // namespace kp
