#pragma once

#include <memory>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Sequence.h"

namespace kp {

class Button;
class Image;
struct Sprite;

// The attention-grabbing look of a video or purchase button: an endless cycle,
// in real time, of a flare sweeping across it, a flash and a punch of its scale.
// Times are seconds within one cycle.
class UIPerfectButton : public Component {
 public:
  float blinkDuration = 0.7f;   // the flare's sweep across the button
  float flashStartTime = 0.2f;
  float flashDuration = 0.2f;   // one half (in or out) of the flash
  float flashFade = 0.7f;       // flash alpha at its peak
  float scaleStartTime = 0.25f;
  float scaleDuration = 1;
  float scale = 0.15f;          // punch size, a fraction of the scale before the animation
  float delay = 1;              // pause at the end of each cycle
  Handle<Image> flare;          // the sweeping highlight, anchored on the button's left
  Handle<Image> flash;          // overlay faded in and out
  std::shared_ptr<Sprite> normalButton;    // face while animating (optional)
  std::shared_ptr<Sprite> disabledButton;  // face while stopped (optional)
  Handle<Button> button;        // found among the children on creation when not set
  bool playOnAwake = true;

  bool isPlaying = false;
  Vec3 lastScale = Vec3::one;   // the scale before the animation started
  Sequence sequence;

  // With `changeInteractable` the button becomes interactable; a playing
  // animation is left as it is.
  void PlayAnimation(bool changeInteractable);
  // With `changeInteractable` the button becomes non-interactable (even when
  // not playing); the flare, flash and scale go back to rest.
  void StopAnimation(bool changeInteractable);

  void Awake() override;
  void OnDestroy() override;

  static void Describe(FieldList<UIPerfectButton>& f);

 private:
  void SetFace(const std::shared_ptr<Sprite>& sprite);
};

}  // namespace kp
