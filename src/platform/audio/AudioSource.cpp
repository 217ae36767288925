/*
 * Turns calls on a source into voices of the AudioSystem, which holds what is playing; the source
 * keeps its settings, a pause flag and a link to the system. System() makes that link on first
 * use, and either side clears it when destroyed. Awake has to fill `clip` before OnEnable runs, or
 * playOnAwake finds nothing to play.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace kp {

AudioSource::~AudioSource() {
  if (system_) system_->Unlink(*this);
}

AudioSystem* AudioSource::System() {
  if (!system_) {
    if (Engine* e = engine())
      if (AudioSystem* s = AudioSystem::Of(*e)) s->Link(*this);
  }
  return system_;
}

bool AudioSource::CanPlay(const char* what) {
  if (!isActiveAndEnabled()) {
    LogDebug("audio source of '{}' is disabled or inactive: {} ignored", gameObject() ? gameObject()->name() : "?",
             what);
    return false;
  }
  return System() != nullptr;
}

void AudioSource::Play() {
  if (!clip) {
    // A clip that failed to load has been warned about, naming it, already.
    if (!warnedNoClip_ && clipAsset.empty()) {
      warnedNoClip_ = true;
      LogWarning("audio source of '{}' has no clip to play", gameObject() ? gameObject()->name() : "?");
    }
    return;
  }
  if (!CanPlay("Play")) return;
  // The pause has to end before StartVoice, which copies paused_ into the new voice. SetPaused
  // also lets go of one-shots that were held.
  if (paused_) {
    paused_ = false;
    system_->SetPaused(*this, false);
  }
  system_->StartVoice(*this, clip, 1, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !CanPlay("PlayOneShot")) return;
  system_->StartVoice(*this, std::move(oneShot), volumeScale, true);
}

void AudioSource::Stop() {
  paused_ = false;
  if (system_) system_->StopVoices(*this);
}

void AudioSource::Pause() {
  if (paused_) return;
  // Remembered even when nothing plays, so that a one-shot started later begins paused.
  paused_ = true;
  if (system_) system_->SetPaused(*this, true);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (system_) system_->SetPaused(*this, false);
}

bool AudioSource::isPlaying() const { return system_ && !paused_ && system_->IsPlaying(*this); }

float AudioSource::playbackTime() const { return system_ ? system_->MainVoiceTime(*this) : 0.0f; }

AudioSource* AudioSource::PlayClipAtPoint(Scene& scene, std::shared_ptr<const AudioClip> sound, Vec3 position,
                                          float volume) {
  if (!sound || !AudioSystem::Of(scene.engine())) return nullptr;
  SceneObject* object = scene.CreateObject("One shot audio");
  object->transform()->SetPosition(position);
  auto* source = object->AddComponent<AudioSource>();
  source->clip = std::move(sound);
  source->volume = volume;
  source->Play();
  // No voice exists when, for instance, the backend failed to start; the new object is then given
  // up at once.
  if (!source->System() || !source->isPlaying()) {
    scene.Destroy(object);
    return nullptr;
  }
  // From here on Reap has the object destroyed once the source has no voices left, so callers
  // should not keep the returned pointer beyond the sound.
  source->destroyWhenDone_ = true;
  return source;
}

void AudioSource::Awake() {
  if (clip || clipAsset.empty()) return;
  // `clip` stays null when loading fails, and OnEnable then skips Play.
  if (AudioSystem* s = System()) clip = s->LoadClip(clipAsset.path);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace kp
