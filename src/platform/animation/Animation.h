#pragma once

#include <memory>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationWrapMode.h"
#include "platform/animation/PoseBinding.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

// Plays one clip on its object and the objects below it, without a graph:
// for simple props (a spinning coin, a box lid). Advances in Update by scaled
// time (real time with `unscaledTime`) times `speed`. A clip played once stops
// on its last pose; looped it plays until Stop. Stop leaves the pose as it is.
class Animation : public Component {
 public:
  std::shared_ptr<const AnimationClip> clip;
  // Plays `clip` from the start when the component is first enabled.
  bool playAutomatically = true;
  AnimationWrapMode wrapMode = AnimationWrapMode::Default;
  float speed = 1;
  bool unscaledTime = false;

  // Plays `clip` from the start.
  void Play();
  // Replaces the clip (restoring what the old one animated) and plays it from the start.
  void Play(std::shared_ptr<const AnimationClip> newClip);
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds since Play, unwrapped.
  float playTime() const { return playTime_; }
  // Resolves the clip's bone paths again on the next update.
  void Rebind();
  // Advances by `deltaSeconds` and writes the pose; what Update does.
  void Evaluate(float deltaSeconds);

  void Start() override;
  void Update() override;

  static void Describe(FieldList<Animation>& f) {
    f.Field("clip", &Animation::clip)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode)
        .Field("speed", &Animation::speed)
        .Field("unscaledTime", &Animation::unscaledTime);
  }

 private:
  bool Loops() const;
  void WritePose();

  std::shared_ptr<const AnimationClip> boundClip_;
  PoseBinding binding_;
  PoseBinding::Pose pose_;
  float playTime_ = 0;
  bool playing_ = false;
  bool started_ = false;
};

}  // namespace kp
