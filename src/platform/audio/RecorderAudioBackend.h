#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioEvent.h"

namespace kp {

// The silent backend of tests and headless runs: no device, a list of every
// event (what played, stopped, paused, finished; clip names, volumes and
// effective pitches), and Mix to pull the mixed samples into a buffer.
//
// With `advanceWithFrames` each engine frame mixes and drops that frame's
// real time of sound, so sounds end when they would on a device; without it
// sound moves on only by Mix (tests that check samples).
class RecorderAudioBackend : public AudioBackend {
 public:
  explicit RecorderAudioBackend(int sampleRate = 44100, bool advanceWithFrames = true);

  bool Start(AudioRenderer& renderer) override;
  void Shutdown() override;
  int sampleRate() const override { return sampleRate_; }
  std::string_view name() const override { return "recorder"; }
  void OnFrame(float realSeconds) override;
  void OnEvent(const AudioEvent& event) override { events_.push_back(event); }

  const std::vector<AudioEvent>& events() const { return events_; }
  // Events of `type`, for `clip` when given.
  std::vector<AudioEvent> Find(AudioEvent::Type type, std::string_view clip = {}) const;
  size_t Count(AudioEvent::Type type, std::string_view clip = {}) const { return Find(type, clip).size(); }
  void ClearEvents() { events_.clear(); }

  // Pulls `frames` stereo frames now, as a device would (L, R interleaved).
  // Silence before Start or after Shutdown.
  std::vector<float> Mix(int frames);

 private:
  AudioRenderer* renderer_ = nullptr;
  int sampleRate_;
  bool advanceWithFrames_;
  double pendingFrames_ = 0;
  std::vector<float> scratch_;
  std::vector<AudioEvent> events_;
};

}  // namespace kp
