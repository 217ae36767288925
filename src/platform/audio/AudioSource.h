#pragma once

#include <memory>

#include "platform/assets/AssetRef.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

class AudioClip;
class AudioMixer;
class AudioSystem;

// Plays clips through the engine's AudioSystem (silent without one).
//
// A source plays one clip of its own (Play, optionally looped) and any number
// of overlapping one-shots (PlayOneShot); volume, pitch, mute and loop apply
// to all of them, also to sounds already playing (from the end of the frame).
// Stop and Pause act on all of them; a paused source also holds one-shots
// started while it is paused. Only an enabled source on an active object
// plays; disabling it (or deactivating or destroying its object) stops it.
// Sound is not placed in space.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  std::shared_ptr<const AudioClip> clip;
  // The authored clip ("clip" in files), loaded into `clip` on Awake when
  // `clip` is empty (needs an AudioSystem).
  AssetRef<AudioClip> clipAsset;
  // Linear gain, >= 0.
  float volume = 1;
  // Playback speed, [0, 3]; multiplied by the mixer's masterPitch.
  float pitch = 1;
  // Applies to `clip` as played by Play, not to one-shots.
  bool loop = false;
  // Play `clip` whenever the source becomes enabled and active.
  bool playOnAwake = false;
  bool mute = false;
  // The mixer this source plays through; null for the audio system's master.
  std::shared_ptr<AudioMixer> output;

  // Plays `clip` from the start (restarting it when it plays) and ends a pause.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `oneShot` once over whatever plays, at volume * volumeScale.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
  // A sound (the clip or a one-shot) is playing and the source is not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into `clip` as played by Play; 0 when it does not play.
  float playbackTime() const;

  // Plays `sound` once on a new object "One shot audio" at `position`, which
  // destroys itself when the sound has finished. Returns its source (null
  // without an audio system or a clip).
  static AudioSource* PlayClipAtPoint(Scene& scene, std::shared_ptr<const AudioClip> sound, Vec3 position,
                                      float volume = 1);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Describe(FieldList<AudioSource>& f) {
    f.Field("clip", &AudioSource::clipAsset)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute);
  }

 private:
  friend class AudioSystem;

  // The engine's audio system, linked on first use; null without one.
  AudioSystem* System();
  bool CanPlay(const char* what);

  AudioSystem* system_ = nullptr;
  bool paused_ = false;
  bool destroyWhenDone_ = false;
  bool warnedNoClip_ = false;
};

}  // namespace kp
