#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/input/InputRecording.h"

namespace kp {

// Keeps every event an Input applies (attach it with Input::SetRecorder), and
// with Open also writes it to a file as it goes, so that a run that is killed
// keeps what it recorded. Frames count from the one the recorder was attached in.
class InputRecorder {
 public:
  InputRecorder() = default;
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  // Starts the file with its header. False, with a warning naming it, when it
  // cannot be created; recording in memory goes on either way.
  bool Open(const std::filesystem::path& path);
  void Close();

  // Called by Input at the start of every frame, with that frame's events.
  void RecordFrame(int64_t frame, const std::vector<InputEvent>& events);

  const InputRecording& recording() const { return recording_; }

 private:
  InputRecording recording_;
  std::ofstream file_;
  std::filesystem::path path_;
};

}  // namespace kp
