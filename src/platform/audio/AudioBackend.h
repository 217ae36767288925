#pragma once

#include <string_view>

namespace kp {

struct AudioEvent;

// What a backend pulls sound from: the audio system's mix of its voices.
class AudioRenderer {
 public:
  virtual ~AudioRenderer() = default;
  // Fills `frames` stereo frames (L, R interleaved, [-1, 1]) at the backend's
  // sample rate. May be called from the backend's own thread.
  virtual void Render(float* stereo, int frames) = 0;
};

// Where mixed sound goes: a sound device, or nowhere (a recorder). Owned by
// the AudioSystem, which calls Start once and Shutdown once.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Begins pulling from `renderer`; false when no output could be opened (the
  // system then stays silent).
  virtual bool Start(AudioRenderer& renderer) = 0;
  // Stops pulling; once it returns, Render is not called again.
  virtual void Shutdown() = 0;
  // Frames per second of the output; valid after Start.
  virtual int sampleRate() const = 0;
  virtual std::string_view name() const = 0;
  // Main thread, once per engine frame after rendering: `realSeconds` of the frame.
  virtual void OnFrame(float /*realSeconds*/) {}
  // Main thread: what the system just did.
  virtual void OnEvent(const AudioEvent& /*event*/) {}
};

}  // namespace kp
