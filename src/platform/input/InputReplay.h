#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/input/InputRecording.h"
#include "platform/input/InputSource.h"

namespace kp {

// Plays a recording back as an input source: each event is fed in the frame it
// was recorded in, counted from the frame the replay was attached.
class InputReplay : public InputSource {
 public:
  explicit InputReplay(InputRecording recording) : recording_(std::move(recording)) {}

  void Produce(int64_t frame, std::vector<InputEvent>& events) override;
  // Every event has been fed.
  bool finished() const { return next_ >= recording_.entries.size(); }
  // The frame of the last event (-1 for an empty recording).
  int64_t lastFrame() const { return recording_.entries.empty() ? -1 : recording_.entries.back().frame; }

 private:
  InputRecording recording_;
  size_t next_ = 0;
};

}  // namespace kp
