/*
 * Plays and stops a looping highlight on a button, built as one tween sequence from a flare, a
 * flash and a scale punch. PlayAnimation records the resting scale, builds the sequence and sets
 * `isPlaying`; StopAnimation kills the sequence and puts the moved parts back. `isPlaying` keeps
 * the two in step, so that the recorded scale is taken at rest and restored only after a play.
 */
#include "ui/UIPerfectButton.h"

#include "platform/engine/Engine.h"
#include "platform/math/Color.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"
#include "platform/tween/UpdateMode.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiTweens.h"

namespace kp {

namespace {
// The flare rests this far (canvas units) left of the button and sweeps as far past its right edge.
constexpr float kFlareOutside = 50;

// The horizontal anchored position, canvas units; ends silently with the rect.
Tween TweenAnchorPosX(TweenManager& tweens, RectTransform& rect, float end, float duration) {
  // The tween's functions hold this raw pointer; binding the tween to the rect ends it before the
  // pointer could dangle. y is read anew at each step, so other code may move the flare vertically
  // meanwhile.
  RectTransform* r = &rect;
  return TweenTo(
             tweens, [r] { return r->anchoredPosition().x; },
             [r](float x) { r->SetAnchoredPosition({x, r->anchoredPosition().y}); }, end, duration)
      .BindTarget(r, rect);
}

}  // namespace

void UIPerfectButton::Describe(FieldList<UIPerfectButton>& f) {
  f.Field("blinkDuration", &UIPerfectButton::blinkDuration)
      .Field("flashStartTime", &UIPerfectButton::flashStartTime)
      .Field("flashDuration", &UIPerfectButton::flashDuration)
      .Field("flashFade", &UIPerfectButton::flashFade)
      .Field("scaleStartTime", &UIPerfectButton::scaleStartTime)
      .Field("scaleDuration", &UIPerfectButton::scaleDuration)
      .Field("scale", &UIPerfectButton::scale)
      .Field("delay", &UIPerfectButton::delay)
      .Field("flare", &UIPerfectButton::flare)
      .Field("flash", &UIPerfectButton::flash)
      .Field("normalButton", &UIPerfectButton::normalButton)
      .Field("disabledButton", &UIPerfectButton::disabledButton)
      .Field("button", &UIPerfectButton::button)
      .Field("playOnAwake", &UIPerfectButton::playOnAwake);
}

void UIPerfectButton::Awake() {
  if (!button) button = GetComponentInChildren<Button>(true);
  if (playOnAwake) PlayAnimation(true);
}

// Ends the endless loop with the component, not just with the object the sequence is linked to.
void UIPerfectButton::OnDestroy() { sequence.Kill(); }

void UIPerfectButton::SetFace(const std::shared_ptr<Sprite>& sprite) {
  // Sprites are optional: a null one leaves the current face.
  if (!sprite || !button) return;
  if (Image* face = button->image()) face->sprite = sprite;
}

void UIPerfectButton::PlayAnimation(bool changeInteractable) {
  if (changeInteractable && button) button->interactable = true;
  // Playing again would record a scale in mid-punch as the resting one and lose track of the first
  // sequence.
  if (isPlaying) return;
  isPlaying = true;
  SetFace(normalButton);
  TweenManager& tweens = engine()->tweens();
  lastScale = transform()->localScale();

  // With the default times the flare runs from 0 to 0.7 s, the flash from 0.2 to 0.6 (0.2 up, 0.2
  // down) and the punch from 0.25 to 1.25. The interval is added after the last of them to end, so
  // a cycle takes 2.25 s.
  sequence = CreateSequence(tweens);
  if (flare) {
    flare->gameObject()->SetActive(true);
    RectTransform* self = RectTransform::Of(gameObject());
    // Without a rect of its own the width counts as 0 and the flare stops at kFlareOutside.
    const float width = self ? self->rect().width : 0;
    if (RectTransform* rect = flare->rectTransform())
      sequence.Insert(0, TweenAnchorPosX(tweens, *rect, width + kFlareOutside, blinkDuration));
  }
  if (flash)
    sequence.Insert(flashStartTime, TweenFade(tweens, *flash, flashFade, flashDuration).SetLoops(2, LoopType::Yoyo));
  // The punch is relative to the resting scale: 0.15 on a scale of 2 punches by 0.3.
  sequence.Insert(scaleStartTime, TweenPunchScale(tweens, *transform(), lastScale * scale, scaleDuration, 3, 1));
  sequence.AppendInterval(delay);
  sequence.SetLoops(-1).SetUpdate(UpdateMode::Unscaled).SetLink(gameObject());
}

void UIPerfectButton::StopAnimation(bool changeInteractable) {
  if (changeInteractable && button) button->interactable = false;
  if (!isPlaying) return;
  isPlaying = false;
  SetFace(disabledButton);
  sequence.Kill();
  // A killed sequence can leave its parts anywhere in the cycle, so each is put back by hand: the
  // flash transparent, the flare left of the button, the scale as recorded.
  if (flash) flash->color = Color{1, 1, 1, 0};
  if (flare) {
    if (RectTransform* rect = flare->rectTransform())
      rect->SetAnchoredPosition({-kFlareOutside, rect->anchoredPosition().y});
  }
  transform()->SetLocalScale(lastScale);
}

}  // namespace kp
