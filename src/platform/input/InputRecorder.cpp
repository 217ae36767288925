/*
 * Collects input events in memory and mirrors them to a text file while one is open. Open writes
 * the header and the entries gathered so far, and RecordFrame then adds its lines behind them.
 * Each event enters recording_ before it is written, so a failing file leaves the copy in memory
 * whole.
 */
#include "platform/input/InputRecorder.h"

#include "platform/log/Log.h"

namespace kp {

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::filesystem::path& path) {
  Close();
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (file_) {
    // Whatever was recorded before the file opened goes first.
    file_ << InputRecording{}.ToText();
    for (const auto& entry : recording_.entries) file_ << InputRecording::FormatLine(entry) << '\n';
    file_.flush();
  }
  if (!file_) {
    LogWarning("cannot write the input recording '{}'; recording in memory only", path.string());
    // The stream may be open but failed on the header; a fresh one makes is_open() false, so
    // RecordFrame skips the file.
    file_ = std::ofstream();
    return false;
  }
  path_ = path;
  return true;
}

void InputRecorder::Close() {
  if (file_.is_open()) file_.close();
}

void InputRecorder::RecordFrame(int64_t frame, const std::vector<InputEvent>& events) {
  if (events.empty()) return;
  for (const InputEvent& e : events) {
    recording_.entries.push_back({frame, e});
    if (file_.is_open()) file_ << InputRecording::FormatLine(recording_.entries.back()) << '\n';
  }
  if (file_.is_open()) {
    file_.flush();
    if (!file_) {
      LogWarning("writing the input recording '{}' failed; recording in memory only", path_.string());
      file_.close();
    }
  }
}

}  // namespace kp
