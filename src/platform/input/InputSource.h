#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/InputEvent.h"

namespace kp {

// Something other than the player that drives the input: a test script, a
// recorded file, the autoplayer. While an Input has a source, the events the
// app feeds are dropped.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Called once at the start of every frame with the number of frames since
  // the source was attached (0 for the first). Appends this frame's events.
  virtual void Produce(int64_t frame, std::vector<InputEvent>& events) = 0;
};

}  // namespace kp
