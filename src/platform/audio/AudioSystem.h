#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioEvent.h"
#include "platform/engine/EngineSystem.h"

namespace kp {

class AudioClip;
class AudioMixer;
class AudioSource;
class Engine;

// Mixes what the AudioSources of the engine play and hands the mix to its
// backend: SDL sound, or the silent recorder of tests and headless runs.
//
// Reaching it: the application creates one with AudioSystem::Create (or the
// constructor, for a chosen backend), which adds it to the engine; components
// find it with AudioSystem::Of(engine) (engine.GetSystem<AudioSystem>()).
// Without one, sources stay silent. It must be destroyed before the engine;
// sources that outlive it fall silent.
//
// Voices (one playing sound each) live here. Sources start, stop and pause
// them at once; changes of a source's volume, pitch, loop or mute and of its
// mixer's parameters reach the voices at the end of each frame (Sync, in
// OnRender), after which the backend gets the frame's real time. The mix runs
// on the backend's thread: a voice's cursor advances by
// clip rate / output rate * source pitch * masterPitch per output frame, with
// linear interpolation, so clips of any rate play at their own speed.
// Main thread only, except Render.
class AudioSystem final : public EngineSystem, private AudioRenderer {
 public:
  AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The usual system of a run: SDL sound (SDL's dummy driver when there is no
  // device), or with `silent` a recorder that advances with the frames.
  static std::unique_ptr<AudioSystem> Create(Engine& engine, bool silent);
  // The system added to `engine`, or null.
  static AudioSystem* Of(const Engine& engine);

  AudioBackend& backend() { return *backend_; }
  // False when the backend could not start: every source is silent.
  bool running() const { return running_; }
  int sampleRate() const { return backend_->sampleRate(); }

  // The mixer of every source without an output of its own.
  AudioMixer& master() { return *master_; }
  const std::shared_ptr<AudioMixer>& masterMixer() const { return master_; }

  // A WAV clip by resource path ("audio/whoosh" reads assets/audio/whoosh.wav
  // through the engine's Assets; a file path when there is none), resampled
  // to the output rate and cached. Null, with one warning naming the asset,
  // when it is missing or unreadable.
  std::shared_ptr<const AudioClip> LoadClip(std::string_view resourcePath);

  struct VoiceInfo {
    uint64_t id = 0;
    std::string clip;
    std::string source;
    float volume = 1;  // effective, as in AudioEvent
    float pitch = 1;   // effective, as in AudioEvent
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    float time = 0;  // seconds into the clip
  };
  // Every voice not yet finished, oldest first.
  std::vector<VoiceInfo> Voices() const;

  // Applies source and mixer changes to the voices, drops finished voices
  // (a Finish event each) and destroys the objects of finished one-shots at a point.
  void Sync();
  // Stops every voice (a Stop event each).
  void StopAll();

  void OnRender() override;

 private:
  friend class AudioSource;

  struct Voice {
    uint64_t id = 0;
    AudioSource* source = nullptr;
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1;
    bool oneShot = false;
    // Written by the main thread under the lock, read by the mix.
    bool loop = false;
    bool paused = false;
    float gain = 1;
    double step = 1;
    // Written by the mix under the lock.
    double cursor = 0;
    bool finished = false;
  };

  // --- For AudioSource (main thread). ---
  void Link(AudioSource& source);
  void Unlink(AudioSource& source);
  void StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale, bool oneShot);
  void StopVoices(AudioSource& source);
  void SetPaused(AudioSource& source, bool paused);
  bool IsPlaying(const AudioSource& source) const;
  bool HasVoices(const AudioSource& source) const;
  float MainVoiceTime(const AudioSource& source) const;

  void Render(float* stereo, int frames) override;
  // Gain, step, loop and pause from the voice's source and mixer. Under the lock.
  void Apply(Voice& voice) const;
  void ApplyAll();
  float EffectivePitch(const AudioSource& source) const;
  AudioEvent EventOf(AudioEvent::Type type, const Voice& voice) const;
  void Emit(const std::vector<AudioEvent>& events);
  void Reap();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  bool running_ = false;
  std::shared_ptr<AudioMixer> master_;
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<AudioSource*> linked_;
  uint64_t nextVoice_ = 1;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

}  // namespace kp
