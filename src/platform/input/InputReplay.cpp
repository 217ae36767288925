#include "platform/input/InputReplay.h"

namespace kp {

void InputReplay::Produce(int64_t frame, std::vector<InputEvent>& events) {
  const auto& entries = recording_.entries;
  // Events of frames already gone (a recording whose frames go backwards) are
  // fed now rather than never.
  while (next_ < entries.size() && entries[next_].frame <= frame) events.push_back(entries[next_++].event);
}

}  // namespace kp
