/*
 * Offers one revive after a lost attempt and settles the loss if it is not taken. ShowReviveScreen
 * opens the offer and starts two timers, one unlocking the decline control and one closing the
 * screen. The offer ends through Revive_Watch, whose video result goes to Revive_Callback, or
 * through CloseReviveScreen(true) from the decline control or the timeout. A final loss raises
 * onReviveFailed and empties it; a granted revive empties it without raising it. Delayed callbacks
 * hold handles, because the screen may be gone when they run.
 */
#include "ui/UIReviveScreen.h"

#include <string>

#include "core/User.h"
#include "level/Level.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Color.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/Reachability.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"
#include "platform/tween/UpdateMode.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/ADManager.h"
#include "services/GameServices.h"
#include "ui/UIPerfectButton.h"
#include "ui/UiTweens.h"

namespace kp {

namespace {

// Seconds of real time.
constexpr float kGroupFadeIn = 0.35f;
constexpr float kGroupFadeOut = 0.15f;
constexpr float kPopDuration = 0.3f;
constexpr float kCentrePopDelay = 0.4f;
constexpr float kButtonPopDelay = 0.8f;
constexpr float kCountdownDelay = 1.0f;
// Tied to its neighbours: the ring starts after 1 s and runs for 6, so it is empty at 7 s, just
// when kTimeout closes the screen. Change the three together.
constexpr float kCountdown = 6.0f;
constexpr float kNoThanksUnlock = 3.0f;
constexpr float kNoThanksFadeIn = 1.0f;
constexpr float kNoThanksAlpha = 0.5f;
constexpr float kTimeout = 7.0f;

// Scales `t` from 0 to its current scale, ease out-back, in real time.
Tween PopIn(TweenManager& tweens, Transform& t, float delay) {
  // Read before the scale is zeroed; the tween would otherwise have 0 as its target.
  const Vec3 target = t.localScale();
  t.SetLocalScale(Vec3::zero);
  return TweenScale(tweens, t, target, kPopDuration).SetEase(Ease::OutBack).SetDelay(delay).SetUpdate(UpdateMode::Unscaled);
}

// The image's fill amount, 0..1; ends silently with the image.
Tween TweenFillAmount(TweenManager& tweens, Image& image, float end, float duration) {
  Image* i = &image;
  return TweenTo(tweens, [i] { return i->fillAmount; }, [i](float v) { i->fillAmount = v; }, end, duration)
      .BindTarget(i, image);
}

}  // namespace

void UIReviveScreen::Describe(FieldList<UIReviveScreen>& f) {
  f.Field("group", &UIReviveScreen::group)
      .Field("blackout", &UIReviveScreen::blackout)
      .Field("counterProgressLine", &UIReviveScreen::counterProgressLine)
      .Field("counterProgressCenter", &UIReviveScreen::counterProgressCenter)
      .Field("header", &UIReviveScreen::header)
      .Field("noThanks", &UIReviveScreen::noThanks)
      .Field("reviveButton", &UIReviveScreen::reviveButton)
      .Method("Revive_Watch", &UIReviveScreen::Revive_Watch)
      .Method("CloseReviveScreen", &UIReviveScreen::CloseReviveScreen);
}

void UIReviveScreen::OnDestroy() { KillTimers(); }

bool UIReviveScreen::IsReachable() const {
  // A bare engine (unit tests) has no services: taken as online.
  GameServices* services = engine() ? GameServices::Of(*engine()) : nullptr;
  return !services || services->reachability().IsReachable();
}

// `reviveSucceed` is not set back here, so one granted revive rules out further offers from this
// component.
bool UIReviveScreen::isReviveReady() const { return !reviveSucceed && IsReachable(); }

Button* UIReviveScreen::noThanksButton() const { return noThanks ? noThanks->GetComponent<Button>() : nullptr; }

// Called wherever the offer ends or starts over, so that an old timeout cannot close a later
// offer.
void UIReviveScreen::KillTimers() {
  closeTween.Kill();
  unlockTween_.Kill();
}

void UIReviveScreen::FailFinally() {
  // Raised once: the callbacks belong to this death alone.
  onReviveFailed.Raise();
  // Also drops callbacks added while the event was being raised.
  onReviveFailed.Clear();
}

void UIReviveScreen::Reset() {
  if (counterProgressCenter) counterProgressCenter->transform()->SetLocalScale(Vec3::one);
  if (reviveButton) reviveButton->transform()->SetLocalScale(Vec3::one);
}

void UIReviveScreen::ShowReviveScreen() {
  // The loss is settled without showing the screen, and the waiting callbacks still run.
  if (!isReviveReady()) {
    if (User::instance) User::instance->Fail(false);
    FailFinally();
    return;
  }
  TweenManager& tweens = engine()->tweens();
  SceneObject* self = gameObject();
  // A second offer while one shows starts over rather than stacking timeouts.
  KillTimers();

  // Must come before the pop-ins: PopIn takes the current scale as its target, and an earlier
  // pop-in cut short would have left a smaller one.
  Reset();
  self->SetActive(true);
  if (blackout) blackout->SetEnabled(true);
  if (group) {
    tweens.Kill(group.get());  // a fade-out still running would hide the screen again
    group->alpha = 0;
    group->interactable = true;
    TweenFade(tweens, *group, 1, kGroupFadeIn).SetUpdate(UpdateMode::Unscaled);
  }
  if (header) {
    const int stage = User::instance ? User::instance->currentStage : 0;
    // Stages count from 0 and are shown from 1: currentStage 4 reads "LEVEL 5 FAILED".
    header->text = Level::IsBossStage() ? "BOSS LEVEL FAILED" : "LEVEL " + std::to_string(stage + 1) + " FAILED";
  }
  if (counterProgressCenter) PopIn(tweens, *counterProgressCenter->transform(), kCentrePopDelay);
  if (reviveButton) {
    if (reviveButton->button) reviveButton->button->interactable = true;
    Handle<UIPerfectButton> button = reviveButton;
    // The button's animation waits for the pop-in to end, at 0.8 + 0.3 = 1.1 s, because
    // PlayAnimation records the current scale as the resting one; started at once it would record
    // 0.
    PopIn(tweens, *reviveButton->transform(), kButtonPopDelay).OnComplete([button] {
      if (button) button->PlayAnimation(true);
    });
  }
  for (Image* ring : {counterProgressLine.get(), counterProgressCenter.get()}) {
    if (!ring) continue;
    ring->fillAmount = 1;
    // Linear, so the ring shows the time left: 4 s after opening, 3 of the 6 s are gone and the
    // fill is 0.5.
    TweenFillAmount(tweens, *ring, 0, kCountdown).SetEase(Ease::Linear).SetDelay(kCountdownDelay).SetUpdate(UpdateMode::Unscaled);
  }
  // Declining is locked and invisible at first. It unlocks after 3 s, while its text takes one
  // more second to reach half opacity.
  if (Button* decline = noThanksButton()) decline->interactable = false;
  if (noThanks) noThanks->color = Color{1, 1, 1, 0};

  Handle<UIReviveScreen> me(this);
  unlockTween_ = DelayedCall(tweens, kNoThanksUnlock, [me] {
                   if (!me) return;
                   if (Button* decline = me->noThanksButton()) decline->interactable = true;
                   if (me->noThanks)
                     TweenFade(me->engine()->tweens(), *me->noThanks, kNoThanksAlpha, kNoThanksFadeIn)
                         .SetUpdate(UpdateMode::Unscaled);
                 }, true).SetLink(self);
  closeTween = DelayedCall(tweens, kTimeout, [me] {
                 if (me) me->CloseReviveScreen(true);
               }, true).SetLink(self);
}

void UIReviveScreen::Revive_Watch() {
  // Stopped before the video is requested; the timeout would otherwise declare the loss while the
  // player is watching.
  KillTimers();
  if (reviveButton) reviveButton->StopAnimation(true);
  if (Button* decline = noThanksButton()) decline->interactable = false;
  Handle<UIReviveScreen> me(this);
  ADManager::ShowRewardedAd(
      [me](bool success) {
        if (me) me->Revive_Callback(success);
      },
      "revive_screen");
}

void UIReviveScreen::Revive_Callback(bool success) {
  // A video that failed or earned no reward counts as declining.
  if (!success) {
    CloseReviveScreen(true);
    return;
  }
  reviveSucceed = true;
  // The state is settled and the failure callbacks are dropped before the controller revives the
  // player, so nothing that follows can run them. Closing with false then skips the loss.
  ++revivesCount;
  // The death these callbacks would have finished did not happen.
  onReviveFailed.Clear();
  if (User::instance) User::instance->Revive();
  CloseReviveScreen(false);
}

void UIReviveScreen::CloseReviveScreen(bool gameOver) {
  // The loss is settled before the test for an inactive object, so a call with true counts even
  // when the screen is hidden. Time runs at normal speed again before the controller shows the
  // failure.
  if (gameOver) {
    if (User::instance) User::instance->ChangeTimeScale(1, 0, false, 0);
    if (blackout) blackout->SetEnabled(false);
    if (User::instance) User::instance->Fail(true);
    FailFinally();
  }
  SceneObject* self = gameObject();
  if (!self->activeSelf()) return;
  KillTimers();
  if (reviveButton) reviveButton->StopAnimation(true);
  if (Button* decline = noThanksButton()) decline->interactable = false;
  // Without a group there is nothing to fade, so the object goes off at once.
  if (!group) {
    self->SetActive(false);
    return;
  }
  group->interactable = false;
  Handle<SceneObject> object(self);
  // The object stays active until the fade is over, since its active state is what marks the
  // screen as shown.
  TweenFade(engine()->tweens(), *group, 0, kGroupFadeOut).SetUpdate(UpdateMode::Unscaled).OnComplete([object] {
    if (object) object->SetActive(false);
  });
}

}  // namespace kp
