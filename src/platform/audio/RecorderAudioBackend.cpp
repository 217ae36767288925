/*
 * Turns elapsed real time into whole sample frames that are rendered and dropped, and keeps
 * received events in a list that Find filters by type and clip.
 */
#include "platform/audio/RecorderAudioBackend.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kp {

RecorderAudioBackend::RecorderAudioBackend(int sampleRate, bool advanceWithFrames)
    : sampleRate_(sampleRate > 0 ? sampleRate : 44100), advanceWithFrames_(advanceWithFrames) {
  assert(sampleRate > 0);
}

bool RecorderAudioBackend::Start(AudioRenderer& renderer) {
  renderer_ = &renderer;
  return true;
}

void RecorderAudioBackend::Shutdown() { renderer_ = nullptr; }

void RecorderAudioBackend::OnFrame(float realSeconds) {
  if (!advanceWithFrames_ || !renderer_ || !(realSeconds > 0)) return;
  // The fraction of a sample frame is carried over, so rounding down loses no time: 0.0125 s at
  // 44100 Hz adds 551.25, of which 551 are rendered and about 0.25 waits for the next call.
  pendingFrames_ += static_cast<double>(realSeconds) * sampleRate_;
  const auto frames = static_cast<int>(std::floor(pendingFrames_));
  if (frames <= 0) return;
  pendingFrames_ -= frames;
  scratch_.resize(static_cast<size_t>(frames) * 2);
  renderer_->Render(scratch_.data(), frames);
}

std::vector<AudioEvent> RecorderAudioBackend::Find(AudioEvent::Type type, std::string_view clip) const {
  std::vector<AudioEvent> out;
  for (const AudioEvent& e : events_)
    if (e.type == type && (clip.empty() || e.clip == clip)) out.push_back(e);
  return out;
}

std::vector<float> RecorderAudioBackend::Mix(int frames) {
  std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
  if (renderer_ && frames > 0) renderer_->Render(out.data(), frames);
  return out;
}

}  // namespace kp
