#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/AudioBackend.h"

namespace kp {

// Sound through SDL2: a stereo float device whose callback pulls the audio
// system's mix. When no device opens (no sound card: SDL picks ALSA and
// fails) it falls back to SDL's "dummy" driver, which consumes sound in real
// time without playing it, after one warning; if even that fails the system
// stays silent after one error.
class SdlAudioBackend : public AudioBackend {
 public:
  struct Options {
    // The SDL driver to try first ("" lets SDL choose, honouring SDL_AUDIODRIVER).
    std::string driver;
    int sampleRate = 44100;
    // Frames per callback: about 23 ms at 44100 Hz.
    int bufferFrames = 1024;
  };

  SdlAudioBackend();
  explicit SdlAudioBackend(Options options);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  bool Start(AudioRenderer& renderer) override;
  void Shutdown() override;
  int sampleRate() const override { return sampleRate_; }
  std::string_view name() const override { return "SDL"; }

  bool running() const { return device_ != 0; }
  // The SDL driver in use ("" when not running).
  const std::string& driver() const { return driver_; }
  // The first choice failed and the dummy driver took over.
  bool usedFallback() const { return usedFallback_; }

 private:
  bool Open(const char* driver, std::string& error);
  static void Callback(void* self, uint8_t* stream, int bytes);

  Options options_;
  AudioRenderer* renderer_ = nullptr;
  uint32_t device_ = 0;
  int sampleRate_;
  std::string driver_;
  bool usedFallback_ = false;
};

}  // namespace kp
