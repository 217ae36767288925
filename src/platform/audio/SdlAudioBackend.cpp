/*
 * Opens an SDL output device whose callback pulls samples straight from the renderer. Start stores
 * the renderer, tries the chosen driver and then the dummy one through Open, and unpauses the
 * device last. A nonzero device_ marks the running state, so a repeated Start or Shutdown does
 * nothing.
 */
#include "platform/audio/SdlAudioBackend.h"

#include <SDL.h>

#include "platform/log/Log.h"

namespace kp {

SdlAudioBackend::SdlAudioBackend() : SdlAudioBackend(Options{}) {}

SdlAudioBackend::SdlAudioBackend(Options options) : options_(std::move(options)), sampleRate_(options_.sampleRate) {}

SdlAudioBackend::~SdlAudioBackend() { Shutdown(); }

// A failure fills error and gives back any subsystem start made here, so Start can call this again
// with another driver.
bool SdlAudioBackend::Open(const char* driver, std::string& error) {
  // The hint, at override priority, beats SDL_AUDIODRIVER from the environment;
  // it is read only while the subsystem starts.
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (initialised != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = options_.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(options_.bufferFrames);
  want.callback = &SdlAudioBackend::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the frequency may differ from the request; SDL converts format and channels itself, so
  // Callback can rely on stereo floats.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = device;
  sampleRate_ = have.freq;
  const char* current = SDL_GetCurrentAudioDriver();
  driver_ = current ? current : "";
  return true;
}

bool SdlAudioBackend::Start(AudioRenderer& renderer) {
  if (device_) return true;
  renderer_ = &renderer;
  std::string error;
  bool opened = Open(options_.driver.empty() ? nullptr : options_.driver.c_str(), error);
  if (!opened) {
    LogWarning("audio: no sound device ({}); using SDL's silent dummy driver", error);
    opened = Open("dummy", error);
    usedFallback_ = opened;
  }
  if (!opened) {
    LogError("audio: SDL opened no driver, not even its dummy one ({}); sound is off", error);
    renderer_ = nullptr;
    return false;
  }
  LogInfo("audio: SDL driver '{}' at {} Hz", driver_, sampleRate_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioBackend::Shutdown() {
  if (!device_) return;
  // The device must close before renderer_ is cleared, since Callback uses that pointer unchecked.
  SDL_CloseAudioDevice(device_);  // waits for a running callback to return
  device_ = 0;
  renderer_ = nullptr;
  driver_.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  // One frame is two 4-byte floats, so 8192 bytes are 1024 frames.
  const int frames = bytes / static_cast<int>(2 * sizeof(float));
  backend->renderer_->Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace kp
