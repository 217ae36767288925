/*
 * Keeps the list of voices and mixes them into the stereo stream the backend pulls. The main
 * thread adds, pauses and removes voices while Render may run on the backend's thread, so voices_
 * is accessed under mutex_. Render only marks a voice as finished; removing it and reporting its
 * end is left to the main thread. OnRender is the per-frame step: it copies source and mixer
 * settings into the voices, gives the backend its frame, then reaps. Events are collected under
 * the lock and sent after it is released.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <filesystem>

#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecorderAudioBackend.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace kp {

namespace {

// Adds one voice to `out`, interpolating linearly between clip frames. `cursor` is a position in
// clip frames that moves by `step` per output frame: a step of 0.5 spreads each clip frame over
// two output frames. `cursor` and `finished` live in the voice, so the next call carries on where
// this one stopped.
void MixVoice(bool paused, bool loop, float gain, double step, const AudioClip& clip, double& cursor, bool& finished,
              float* out, int frames) {
  // A pitch of 0 gives a step of 0, which holds the voice in place without ever finishing it.
  if (paused || step <= 0) return;
  const int64_t n = clip.frames();
  if (n == 0) {
    finished = true;
    return;
  }
  const float* s = clip.samples().data();
  const int channels = clip.channels();
  const auto end = static_cast<double>(n);
  for (int i = 0; i < frames; ++i) {
    // fmod keeps the fraction and copes with steps longer than the clip: with 4 frames, a cursor
    // of 9.5 becomes 1.5.
    if (cursor >= end) cursor = std::fmod(cursor, end);  // only looping voices get here
    const auto i0 = static_cast<int64_t>(cursor);
    const auto frac = static_cast<float>(cursor - static_cast<double>(i0));
    int64_t i1 = i0 + 1;
    // After the last frame, a loop blends into frame 0, while other voices hold the last frame.
    if (i1 >= n) i1 = loop ? 0 : n - 1;
    const float l0 = s[i0 * channels];
    const float left = l0 + (s[i1 * channels] - l0) * frac;
    // A mono clip plays equally on both sides.
    float right = left;
    if (channels == 2) {
      const float r0 = s[i0 * 2 + 1];
      right = r0 + (s[i1 * 2 + 1] - r0) * frac;
    }
    out[2 * i] += left * gain;
    out[2 * i + 1] += right * gain;
    cursor += step;
    // Tested right after the step, so a voice is marked finished in the same call that mixes its
    // last frame.
    if (cursor >= end && !loop) {
      finished = true;
      return;
    }
  }
}

}  // namespace

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(std::move(backend)), master_(std::make_shared<AudioMixer>("Master")) {
  assert(backend_);
  // With asserts compiled out, a missing backend is replaced by a recorder, so backend_ is never
  // null afterwards.
  if (!backend_) backend_ = std::make_unique<RecorderAudioBackend>();
  // When this is false, StartVoice creates no voices.
  running_ = backend_->Start(*this);
  engine_.AddSystem(this);
}

// Shutdown must return before the members go away, because Render uses voices_ and mutex_ until
// then. Sources can outlive the system, so their links are cleared; otherwise their destructors
// would call into a dead object.
AudioSystem::~AudioSystem() {
  engine_.RemoveSystem(this);
  backend_->Shutdown();
  for (AudioSource* s : linked_) s->system_ = nullptr;
}

std::unique_ptr<AudioSystem> AudioSystem::Create(Engine& engine, bool silent) {
  if (silent) return std::make_unique<AudioSystem>(engine, std::make_unique<RecorderAudioBackend>());
  return std::make_unique<AudioSystem>(engine, std::make_unique<SdlAudioBackend>());
}

AudioSystem* AudioSystem::Of(const Engine& engine) { return engine.GetSystem<AudioSystem>(); }

// Results are cached under the path exactly as given, failures included: a null entry prevents a
// second attempt and a second warning.
std::shared_ptr<const AudioClip> AudioSystem::LoadClip(std::string_view resourcePath) {
  if (auto it = clips_.find(resourcePath); it != clips_.end()) return it->second;
  std::filesystem::path file;
  bool found = true;
  if (const Assets* assets = Assets::Of(engine_)) {
    auto resolved = assets->Resolve(resourcePath, {".wav"});
    if (resolved) {
      file = resolved.value();
    } else {
      LogWarning("audio clip '{}': {}; it stays silent", resourcePath, resolved.error().ToString());
      found = false;
    }
  } else {
    file = std::filesystem::path(resourcePath);
    if (!file.has_extension()) file += ".wav";
  }
  std::shared_ptr<const AudioClip> clip = found ? AudioClip::LoadWav(file) : nullptr;
  // Converted once to the output rate, so that playing at pitch 1 later needs a step of exactly 1.
  if (clip) clip = clip->Resampled(sampleRate());
  clips_.emplace(std::string(resourcePath), clip);
  return clip;
}

// --- Sources. ---

void AudioSystem::Link(AudioSource& source) {
  if (source.system_ == this) return;
  source.system_ = this;
  linked_.push_back(&source);
}

void AudioSystem::Unlink(AudioSource& source) {
  // Voices hold a raw pointer to their source, which Apply reads through, so none may remain once
  // the source is unlinked.
  StopVoices(source);
  linked_.erase(std::remove(linked_.begin(), linked_.end(), &source), linked_.end());
  source.system_ = nullptr;
}

float AudioSystem::EffectivePitch(const AudioSource& source) const {
  const AudioMixer& mixer = source.output ? *source.output : *master_;
  // The limit applies to the source's own pitch before the mixer's: a pitch of 5 with a
  // masterPitch of 2 gives 3 * 2 = 6.
  return std::clamp(source.pitch, 0.0f, 3.0f) * mixer.pitch();
}

// Copies everything Render needs into the voice, so that the mix never reads sources or mixers,
// which belong to the main thread. A volume of 0.5, a scale of 0.5 and a masterVolume of 0.8 give
// a gain of 0.2; a 22050 Hz clip at pitch 1.5 on a 44100 Hz output gets a step of 0.75.
void AudioSystem::Apply(Voice& voice) const {
  const AudioSource& s = *voice.source;
  const AudioMixer& mixer = s.output ? *s.output : *master_;
  voice.gain = s.mute ? 0.0f : std::max(s.volume, 0.0f) * voice.volumeScale * mixer.volume();
  voice.step = static_cast<double>(voice.clip->sampleRate()) / sampleRate() * EffectivePitch(s);
  voice.loop = !voice.oneShot && s.loop;
  voice.paused = s.paused_;
}

AudioEvent AudioSystem::EventOf(AudioEvent::Type type, const Voice& voice) const {
  AudioEvent e;
  e.type = type;
  e.voice = voice.id;
  e.clip = voice.clip->name();
  if (voice.source && voice.source->gameObject()) e.source = voice.source->gameObject()->name();
  e.volume = voice.gain;
  e.pitch = voice.source ? EffectivePitch(*voice.source) : 1.0f;
  e.loop = voice.loop;
  e.frame = engine_.time().frameCount();
  return e;
}

// Call without holding mutex_, so that a slow OnEvent does not hold up Render.
void AudioSystem::Emit(const std::vector<AudioEvent>& events) {
  for (const AudioEvent& e : events) backend_->OnEvent(e);
}

void AudioSystem::StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volumeScale,
                             bool oneShot) {
  if (!running_ || !clip) return;
  std::vector<AudioEvent> events;
  {
    std::lock_guard lock(mutex_);
    // A source has at most one voice that is not a one-shot, which MainVoiceTime counts on, so the
    // earlier one goes first.
    if (!oneShot) {
      for (auto it = voices_.begin(); it != voices_.end();) {
        if (it->source == &source && !it->oneShot) {
          events.push_back(EventOf(AudioEvent::Type::Stop, *it));
          it = voices_.erase(it);
        } else {
          ++it;
        }
      }
    }
    Voice v;
    v.id = nextVoice_++;
    v.source = &source;
    v.clip = std::move(clip);
    v.volumeScale = std::max(volumeScale, 0.0f);
    v.oneShot = oneShot;
    // Must precede EventOf, which reports the gain and loop flag set here.
    Apply(v);
    events.push_back(EventOf(oneShot ? AudioEvent::Type::PlayOneShot : AudioEvent::Type::Play, v));
    voices_.push_back(std::move(v));
  }
  Emit(events);
}

void AudioSystem::StopVoices(AudioSource& source) {
  std::vector<AudioEvent> events;
  {
    std::lock_guard lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (it->source == &source) {
        // The voice may have run out since the last Reap; its end is then reported as Finish
        // rather than Stop.
        events.push_back(EventOf(it->finished ? AudioEvent::Type::Finish : AudioEvent::Type::Stop, *it));
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
  }
  Emit(events);
}

void AudioSystem::SetPaused(AudioSource& source, bool paused) {
  std::vector<AudioEvent> events;
  {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
      if (v.source != &source || v.finished) continue;
      // Takes effect at the next mix instead of waiting for ApplyAll. The caller must change
      // paused_ as well, or ApplyAll would set this back.
      v.paused = paused;
      events.push_back(EventOf(paused ? AudioEvent::Type::Pause : AudioEvent::Type::UnPause, v));
    }
  }
  Emit(events);
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
  std::lock_guard lock(mutex_);
  for (const Voice& v : voices_)
    if (v.source == &source && !v.finished) return true;
  return false;
}

// Unlike IsPlaying, this counts finished voices that are not reaped yet, so Reap does not destroy
// an object before its last Finish event has gone out.
bool AudioSystem::HasVoices(const AudioSource& source) const {
  std::lock_guard lock(mutex_);
  for (const Voice& v : voices_)
    if (v.source == &source) return true;
  return false;
}

float AudioSystem::MainVoiceTime(const AudioSource& source) const {
  std::lock_guard lock(mutex_);
  // The cursor counts clip frames, so 24000 in a 48000 Hz clip is 0.5 seconds, whatever the pitch.
  for (const Voice& v : voices_)
    if (v.source == &source && !v.oneShot && !v.finished) return static_cast<float>(v.cursor / v.clip->sampleRate());
  return 0;
}

// --- Frames. ---

void AudioSystem::ApplyAll() {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) Apply(v);
}

// Does the work of OnRender without giving the backend a frame.
void AudioSystem::Sync() {
  ApplyAll();
  Reap();
}

void AudioSystem::Reap() {
  std::vector<AudioEvent> events;
  {
    std::lock_guard lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (it->finished) {
        events.push_back(EventOf(AudioEvent::Type::Finish, *it));
        it = voices_.erase(it);
      } else {
        ++it;
      }
    }
  }
  Emit(events);
  // Walks a copy, since destroying an object may unlink its source and so change linked_.
  for (AudioSource* s : std::vector<AudioSource*>(linked_)) {
    if (!s->destroyWhenDone_ || HasVoices(*s)) continue;
    // Cleared first, so destruction is requested only once even if the object is still there at
    // the next Reap.
    s->destroyWhenDone_ = false;
    if (Scene* scene = s->scene()) scene->Destroy(s->gameObject());
  }
}

// Unlike AudioSource::Stop, this leaves the paused_ flag of the sources alone.
void AudioSystem::StopAll() {
  std::vector<AudioEvent> events;
  {
    std::lock_guard lock(mutex_);
    for (const Voice& v : voices_) events.push_back(EventOf(AudioEvent::Type::Stop, v));
    voices_.clear();
  }
  Emit(events);
}

void AudioSystem::OnRender() {
  // Settings go first, so that sound mixed during OnFrame uses this frame's values; Reap goes last
  // to pick up voices that ended in it.
  ApplyAll();
  backend_->OnFrame(engine_.time().unscaledDeltaTime());
  Reap();
}

std::vector<AudioSystem::VoiceInfo> AudioSystem::Voices() const {
  std::lock_guard lock(mutex_);
  std::vector<VoiceInfo> out;
  for (const Voice& v : voices_) {
    if (v.finished) continue;
    VoiceInfo info;
    info.id = v.id;
    info.clip = v.clip->name();
    if (v.source && v.source->gameObject()) info.source = v.source->gameObject()->name();
    // The volume dates from the last Apply, while the pitch is computed afresh, so after a change
    // the two can differ until the next ApplyAll.
    info.volume = v.gain;
    info.pitch = v.source ? EffectivePitch(*v.source) : 1.0f;
    info.loop = v.loop;
    info.oneShot = v.oneShot;
    info.paused = v.paused;
    info.time = static_cast<float>(v.cursor / v.clip->sampleRate());
    out.push_back(std::move(info));
  }
  return out;
}

// --- The mix (backend thread). ---

void AudioSystem::Render(float* stereo, int frames) {
  // Voices add to the buffer, so it has to start at zero; it also stays silent when there are
  // none.
  std::fill(stereo, stereo + static_cast<size_t>(frames) * 2, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.finished) continue;
    MixVoice(v.paused, v.loop, v.gain, v.step, *v.clip, v.cursor, v.finished, stereo, frames);
  }
  // Limits the sum, not each voice: two voices at 0.8 add up to 1.6 and come out as 1.
  for (int i = 0; i < frames * 2; ++i) stereo[i] = std::clamp(stereo[i], -1.0f, 1.0f);
}

}  // namespace kp
