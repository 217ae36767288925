/*
 * Plays one clip by adding up time and sampling the pose for it. Play rewinds and writes the first
 * pose at once; after that Update passes frame time to Evaluate. Binding waits until Evaluate
 * finds a clip other than boundClip_.
 */
#include "platform/animation/Animation.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/time/Clock.h"

namespace kp {

void Animation::Start() {
  if (started_) return;
  started_ = true;
  // A clip already started by Play is not rewound here.
  if (playAutomatically && clip && !playing_) Play();
}

void Animation::Play() {
  playTime_ = 0;
  playing_ = clip != nullptr;
  started_ = true;
  if (playing_) Evaluate(0);
}

void Animation::Play(std::shared_ptr<const AnimationClip> newClip) {
  clip = std::move(newClip);
  Play();
}

void Animation::Stop() { playing_ = false; }

void Animation::Rebind() {
  binding_.Restore();
  // With no bound clip, the comparison in Evaluate fails and binds again.
  boundClip_.reset();
}

bool Animation::Loops() const {
  switch (wrapMode) {
    case AnimationWrapMode::Once:
      return false;
    case AnimationWrapMode::Loop:
      return true;
    case AnimationWrapMode::Default:
      break;
  }
  return clip && clip->loop;
}

void Animation::Evaluate(float deltaSeconds) {
  if (!playing_ || !clip || !gameObject()) return;
  if (boundClip_ != clip) {
    binding_.Restore();
    const AnimationClip* clips[] = {clip.get()};
    binding_.Bind(*transform(), clips, "Animation of '" + gameObject()->name() + "'");
    boundClip_ = clip;
  }
  playTime_ += deltaSeconds * speed;
  const float length = clip->duration();
  const bool loops = Loops();
  // The last pose is still written below: at 1.1 s of a 1 s clip, Wrap clamps to 1.
  if (!loops && (playTime_ >= length || playTime_ < 0)) playing_ = false;
  binding_.Sample(0, AnimationClip::Wrap(playTime_, length, loops), pose_);
  binding_.Write(pose_);
}

void Animation::Update() {
  if (playing_) Evaluate(unscaledTime ? time().unscaledDeltaTime() : time().deltaTime());
}

}  // namespace kp
