#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/LoadResult.h"

namespace kp {

// Sound samples in memory: mono or stereo, at their own sample rate, as floats
// in [-1, 1] with the channels interleaved (L, R, L, R ...). Immutable and
// shared (std::shared_ptr<const AudioClip>) by every source that plays it.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  // `channels` must be 1 or 2, `sampleRate` positive and `samples` a whole
  // number of frames (asserted; release builds drop the partial frame).
  static std::shared_ptr<const AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                      std::vector<float> samples);
  // A RIFF/WAVE image in memory: uncompressed PCM, 8-bit (unsigned) or 16-bit
  // (signed), mono or stereo, any rate, also in the extensible layout. Unknown
  // chunks are skipped. A data chunk longer than the file is read as far as
  // the file goes, with one warning naming `name`; every other problem is an
  // error naming `name` as the file.
  static LoadResult<std::shared_ptr<const AudioClip>> ParseWav(std::span<const uint8_t> bytes, std::string name);
  // A WAV file; null after one warning naming the file when it cannot be read or parsed.
  static std::shared_ptr<const AudioClip> LoadWav(const std::filesystem::path& file);

  // The same sound at another sample rate (linear interpolation); itself when the rate matches.
  std::shared_ptr<const AudioClip> Resampled(int sampleRate) const;

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  // Seconds.
  float length() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate_); }
  const std::vector<float>& samples() const { return samples_; }
  float Sample(int64_t frame, int channel) const { return samples_[static_cast<size_t>(frame * channels_ + channel)]; }

 private:
  AudioClip() = default;

  std::string name_;
  int sampleRate_ = 44100;
  int channels_ = 1;
  std::vector<float> samples_;
};

}  // namespace kp
