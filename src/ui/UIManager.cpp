/*
 * Runs the shared pieces of the interface: the black camera fade, the coin and ruby counters, the
 * start menu, the name field and the countdown. Player data comes from User::instance, which is
 * looked up afresh by each method that needs it and may be null; scene handles are likewise tested
 * before use. Awake publishes the component in `instance`, Start fills the screens from the
 * player's data, and the other methods are called on demand. The tweens are linked to this
 * component, which is why their callbacks can capture `this`.
 */
#include "ui/UIManager.h"

#include <cmath>
#include <memory>
#include <utility>

#include "avatar/Follow.h"
#include "core/User.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Haptics.h"
#include "platform/text/NumberText.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "services/GameServices.h"
#include "ui/BoosterStage.h"
#include "ui/UIEffects.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UILeaguesProgress.h"
#include "ui/UIReviveScreen.h"
#include "ui/UiTweens.h"

namespace kp {

Follow* UIManager::AvatarCamera() {
  // The screens held by the game controller win; `instance` is the fallback when there is no
  // controller or it holds none. With neither, the result is null.
  UIManager* ui = User::instance && User::instance->UIManager ? User::instance->UIManager.get() : instance.get();
  return ui ? ui->userCamera.get() : nullptr;
}

void UIManager::Awake() {
  if (instance && instance.get() != this)
    LogWarning("{}: a second UIManager; the newer one serves", gameObject()->name());
  instance = this;
}

void UIManager::OnDestroy() {
  // A newer manager may already have taken `instance` over; resetting it without this test would
  // drop the one now in service.
  if (instance.get() == this) instance.Reset();
}

void UIManager::Start() {
  User* user = User::instance.get();
  // Returning here also skips the home screen's setup and the subscription below.
  if (!user) {
    LogWarning("{}: no game controller; the screens start without the player's data", gameObject()->name());
    return;
  }
  if (nameField) nameField->SetTextWithoutNotify(user->nickname);

  // Marks the coming booster stages of the league on the strip.
  if (leaguesProgress) {
    const std::vector<int> stages = leaguesProgress->LevelNumbersInCurrentLeague;
    // Label positions count from 1, hence k + 1. With stages {5, 6, 7} and currentStage 5, a
    // booster stage 7 sits at k = 2 and gets the label at position 3; stage 5 itself gets none,
    // since only stages still ahead qualify.
    for (size_t k = 0; k < stages.size(); ++k)
      if (IsBoosterStage(stages[k]) && user->currentStage < stages[k])
        leaguesProgress->ShowLabelAt(0, static_cast<int>(k) + 1);
  }

  // Subscribed here, once per scene, because the pause screen starts hidden.
  if (homeScreen) homeScreen->InitializeHomeScreen();

  // The listener is kept in a member, so the subscription lasts as long as this component. It
  // locks the settings button once a run begins.
  gameRunned_ = user->onGameRunned.AddScoped([self = Handle<UIManager>(this)] {
    if (self && self->settingsButton) self->settingsButton->interactable = false;
  });
}

void UIManager::UpdateMoneyText(bool counter, bool ruby, int value, float counterTime) {
  if (value == -1) {
    User* user = User::instance.get();
    if (!user) return;
    value = ruby ? user->secondoryMoneys : user->moneys;
  }
  // A reference, so the assignment at the end updates the counter that was picked.
  int& shown = ruby ? tempRubyCount : tempCoinsCount;
  // `shown` holds the target of a running count, not the digits on screen, so repeating the same
  // amount lets that count go on undisturbed.
  if (value == shown) return;
  Text* text = ruby ? rubiesText.get() : coinsText.get();
  RoutineHandle& running = ruby ? rubyCounter_ : coinsCounter_;
  StopRoutine(running);  // a newer amount overtakes a count under way
  running = {};
  if (text) {
    // `shown` must still hold the old amount here, as it is where the count starts. If 250 arrives
    // during a count from 100 to 200, the new count starts from 200.
    if (counter)
      running = UIEffects::TextCounter(text, shown, value, counterTime);
    else
      text->text = ToText(value);
  }
  shown = value;
}

void UIManager::FadeOnStart() {
  if (!cameraBlackFade) return;
  // Black from the first frame, held for 0.5 s, then cleared in 0.2 s.
  cameraBlackFade->color = Color::black;
  TweenFade(engine()->tweens(), *cameraBlackFade, 0, 0.2f).SetDelay(0.5f).SetLink(this);
}

void UIManager::FadeInAndOut(float duration, float delay) {
  if (!cameraBlackFade) return;
  // `duration` applies to each half and `delay` is the time spent fully black: 0.3 and 1 give 0.3
  // + 1 + 0.3 = 1.6 s. The second tween is created only when the first completes, so the image is
  // tested again.
  TweenFade(engine()->tweens(), *cameraBlackFade, 1, duration).SetLink(this).OnComplete([this, duration, delay] {
    if (cameraBlackFade)
      TweenFade(engine()->tweens(), *cameraBlackFade, 0, duration).SetDelay(delay).SetLink(this);
  });
}

void UIManager::Restart(float delay) {
  // The controller is looked up when the delay is over, not when Restart is called, and may be
  // gone by then.
  auto restart = [] {
    if (User* user = User::instance.get()) user->Restart();
  };
  // Without a fade image the restart still happens, after the same delay.
  if (!cameraBlackFade) {
    DelayedCall(engine()->tweens(), delay, restart, true).SetLink(this);
    return;
  }
  TweenFade(engine()->tweens(), *cameraBlackFade, 1, 0.2f)
      .SetDelay(delay)
      .SetUpdate(UpdateMode::Unscaled)
      .SetLink(this)
      .OnComplete(restart);
}

void UIManager::ContinuousTaptic(float delay, const std::function<void()>& onTaptic, float fixedDeltaTime) {
  currentTime += fixedDeltaTime;
  // Strictly greater: with a delay of 0.5 and steps of 0.25 the total goes 0.25, 0.5, 0.75, and
  // the third call fires. The surplus is dropped, since the total restarts from 0. All callers
  // share this one total.
  if (currentTime <= delay) return;
  if (UIManager* self = instance.get())
    if (GameServices* services = GameServices::Of(*self->engine())) services->haptics().Light();
  // Runs whether or not a haptics service was found.
  if (onTaptic) onTaptic();
  currentTime = 0;
}

std::string UIManager::CleanName(const std::string& text) {
  std::u32string kept;
  // Works on decoded code points, so the limit counts characters rather than bytes and cannot cut
  // a UTF-8 sequence in half.
  for (char32_t c : DecodeUtf8(text)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;
    // Tested after the control characters are skipped, so those don't use up the limit: a tab
    // followed by 20 letters yields the first 16 letters.
    if (static_cast<int>(kept.size()) == kNameLength) break;
    kept.push_back(c);
  }
  return EncodeUtf8(kept);
}

void UIManager::InputName(const std::string& text) {
  User* user = User::instance.get();
  if (!user) return;
  std::string name = CleanName(text);
  if (!name.empty()) user->nickname = std::move(name);
  // Puts the accepted name back into the field when cleaning changed the entry or the old name was
  // kept.
  if (nameField && nameField->text() != user->nickname) nameField->SetTextWithoutNotify(user->nickname);
}

void UIManager::RunTimer(int time, std::function<void()> onTimerEnd) {
  TweenManager& tweens = engine()->tweens();
  if (timerCanvas) TweenFade(tweens, *timerCanvas, 1, 0.3f).SetLink(this);
  if (moneyText) TweenFade(tweens, *moneyText, 0, 0.5f).SetLink(this);
  // Counts x from time + 0.5 down to 0.5, so the digits run time + 1 .. 1.
  if (timer) timer->text = ToText(time + 1);
  // For time = 3, x falls from 3.5 to 0.5 in 3 s. Rounding shows 4 only at the very start, then 3,
  // 2 and 1 for a second each; 0.5 rounds up to 1, so 0 is not shown.
  TweenValue(tweens, time + 0.5f, 0.5f, static_cast<float>(time),
             [this](float x) {
               if (timer) timer->text = ToText(static_cast<int>(std::lround(x)));
             })
      .SetEase(Ease::Linear)
      .SetLink(this)
      .OnComplete([this, onTimerEnd = std::move(onTimerEnd)] {
        // The callback runs before the panel fades out, and the panel is tested afterwards because
        // the callback may have removed it.
        if (onTimerEnd) onTimerEnd();
        if (timerCanvas) TweenFade(engine()->tweens(), *timerCanvas, 0, 0.3f).SetLink(this);
      });
}

void UIManager::HideStartMenu() {
  TweenManager& tweens = engine()->tweens();
  if (moneyText) TweenFade(tweens, *moneyText, 0, 0.5f).SetLink(this);
  if (!startMenu) return;
  // Locked at once so that the menu takes no presses while it fades; the object is switched off
  // only when the fade is done.
  startMenu->interactable = false;
  TweenFade(tweens, *startMenu, 0, 0.35f).SetLink(this).OnComplete([this] {
    if (startMenu) startMenu->gameObject()->SetActive(false);
  });
}

void UIManager::Describe(FieldList<UIManager>& f) {
  // Only what the scene sets or calls is listed; running state such as tempCoinsCount stays out.
  f.Field("settingsButton", &UIManager::settingsButton)
      .Field("startMenu", &UIManager::startMenu)
      .Field("timerCanvas", &UIManager::timerCanvas)
      .Field("timer", &UIManager::timer)
      .Field("nameField", &UIManager::nameField)
      .Field("moneyText", &UIManager::moneyText)
      .Field("coinsText", &UIManager::coinsText)
      .Field("coinsIcon", &UIManager::coinsIcon)
      .Field("rubiesText", &UIManager::rubiesText)
      .Field("rubyIcon", &UIManager::rubyIcon)
      .Field("userCamera", &UIManager::userCamera)
      .Field("worldCurveController", &UIManager::worldCurveController)
      .Field("uiCamera", &UIManager::uiCamera)
      .Field("mainCamera", &UIManager::mainCamera)
      .Field("cameraBlackFade", &UIManager::cameraBlackFade)
      .Field("reviveScreen", &UIManager::reviveScreen)
      .Field("leaguesProgress", &UIManager::leaguesProgress)
      .Field("gameModule", &UIManager::gameModule)
      .Field("finishModule", &UIManager::finishModule)
      .Field("homeScreen", &UIManager::homeScreen)
      .Method("InputName", &UIManager::InputName)
      .Method("HideStartMenu", &UIManager::HideStartMenu)
      .Method("FadeOnStart", &UIManager::FadeOnStart)
      .Method("Restart", &UIManager::Restart);
}

}  // namespace kp
