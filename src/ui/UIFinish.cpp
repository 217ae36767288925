#include "ui/UIFinish.h"

#include <string>

#include "core/MoneyType.h"
#include "core/User.h"
#include "level/Level.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Color.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/Haptics.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/UpdateMode.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/ADManager.h"
#include "services/GameServices.h"
#include "ui/UIEffects.h"
#include "ui/UIGame.h"
#include "ui/UIManager.h"
#include "ui/UiTweens.h"

namespace kp {

namespace {

constexpr float kModuleFade = 0.35f;
constexpr float kPopDuration = 0.4f;
constexpr float kButtonFadeOut = 0.25f;


void PulseMedium(const Engine* engine) {
  if (GameServices* services = engine ? GameServices::Of(*engine) : nullptr) services->haptics().Medium();
}

// Scale from 0 (set now) to 1, ease out-back.
Tween Pop(TweenManager& tweens, Transform& t, float duration) {
  t.SetLocalScale(Vec3::zero);
  return TweenScale(tweens, t, Vec3::one, duration).SetEase(Ease::OutBack);
}

// The button's own group faded out, so it cannot be pressed twice.
void FadeOutButton(TweenManager& tweens, Button* button) {
  if (!button) return;
  if (auto* group = button->GetComponent<CanvasGroup>()) TweenFade(tweens, *group, 0, kButtonFadeOut);
}

void HideGameModule() {
  UIManager* manager = User::instance ? User::instance->UIManager.get() : nullptr;
  if (manager && manager->gameModule) manager->gameModule->Hide();
}

}  // namespace

void UIFinish::Describe(FieldList<UIFinish>& f) {
  f.Inherit<UIScreen>()
      .Field("skinProgress", &UIFinish::skinProgress)
      .Field("killsGroup", &UIFinish::killsGroup)
      .Field("killsText", &UIFinish::killsText)
      .Field("moneysGroup", &UIFinish::moneysGroup)
      .Field("moneysText", &UIFinish::moneysText)
      .Field("winScreen", &UIFinish::winScreen)
      .Field("failScreen", &UIFinish::failScreen)
      .Field("winButton", &UIFinish::winButton)
      .Field("loseButton", &UIFinish::loseButton)
      .Field("levelComplete", &UIFinish::levelComplete)
      .Method("WinNext", &UIFinish::WinNext)
      .Method("FailNext", &UIFinish::FailNext)
      .Method("ReviveVideo", &UIFinish::ReviveVideo);
}

int UIFinish::StageMoneys(bool bossStage, int kills) { return bossStage ? kBossStageMoneys : kMoneysPerKill * kills; }

void UIFinish::FinishMenu() {
  TweenManager& tweens = engine()->tweens();
  if (winScreen) winScreen->SetActive(true);
  if (winButton) {
    winButton->onClick.Remove(winListener_);
    Handle<UIFinish> me(this);
    winListener_ = winButton->onClick.Add([me] {
      if (me) me->WinNext();
    });
  }
  const int kills = Level::instance ? Level::instance->countKillEnemy() : 0;
  if (killsText) killsText->text = "x" + std::to_string(kills);

  gameObject()->SetActive(true);
  if (canvas) {
    canvas->interactable = true;
    canvas->alpha = 0;
    TweenFade(tweens, *canvas, 1, kModuleFade);
  }
  HideGameModule();

  // The game controller has already advanced the counter: this is the 1-based number of the stage won.
  const int stage = User::instance ? User::instance->currentStage : 0;
  if (levelComplete)
    levelComplete->text = Level::IsBossStage() ? "BOSS LEVEL COMPLETED" : "LEVEL " + std::to_string(stage) + " COMPLETED";

  InitializeSkinUnlock();
  WinSequence(StageMoneys(Level::IsBossStage(), kills));
  PulseMedium(engine());
}

void UIFinish::InitializeSkinUnlock() {
  // The level-reward skins come from the shop; with none left to earn the bar is hidden.
  if (skinProgress) skinProgress->SetActive(false);
}

void UIFinish::WinSequence(int moneys) {
  TweenManager& tweens = engine()->tweens();
  Sequence sequence = CreateSequence(tweens);
  const bool progressShown = skinProgress && skinProgress->activeSelf();
  if (progressShown) sequence.Insert(0.3f, Pop(tweens, *skinProgress->transform(), kPopDuration));
  if (killsGroup) sequence.Insert(0.7f, Pop(tweens, *killsGroup->transform(), kPopDuration));
  if (moneysGroup) sequence.Insert(0.7f, Pop(tweens, *moneysGroup->transform(), kPopDuration));
  // The coins are the player's from the win on: a restart or a quit before the
  // count below must not lose them. The sequence only shows them arriving.
  if (User::instance) User::instance->AddMoneys(moneys, MoneyType::MainCurrency, 0);
  Handle<UIFinish> me(this);
  sequence.InsertCallback(0.9f, [me, moneys] {
    if (!me) return;
    if (me->moneysText) UIEffects::TextCounter(me->moneysText.get(), 1, moneys, 0.5f, "+", "");
    if (UIManager* m = me->manager()) m->UpdateMoneyText(true, false, -1, 0.5f);
    // The "UI_count_money" clip joins when the game has its audio handler.
  });
  // The bar fills at 1.5 when shown; the win button then waits for it only when
  // the bar completes, which needs a skin to earn: none yet, so it pops at 1.0.
  if (winButton) sequence.Insert(1.0f, Pop(tweens, *winButton->transform(), 0.5f));
  sequence.SetLink(gameObject());
}

void UIFinish::GetTreasure() {
  if (canvas) {
    canvas->interactable = false;
    TweenFade(engine()->tweens(), *canvas, 0, kModuleFade);
  }
  // The gift screen opens here once the shop's skins exist; until then the
  // scene moves straight on.
  if (UIManager* m = manager()) m->Restart(0.35f);
}

void UIFinish::WinNext() {
  if (canvas) canvas->interactable = false;
  PulseMedium(engine());
  FadeOutButton(engine()->tweens(), winButton.get());
  if (UIManager* m = manager()) m->Restart(0.35f);
}

void UIFinish::FailMenu(bool instant) {
  TweenManager& tweens = engine()->tweens();
  if (failScreen) failScreen->SetActive(true);
  gameObject()->SetActive(true);
  if (canvas) canvas->interactable = true;

  const int stage = User::instance ? User::instance->currentStage : 0;
  if (levelComplete) {
    levelComplete->text = Level::IsBossStage() ? "BOSS LEVEL FAILED" : "LEVEL " + std::to_string(stage + 1) + " FAILED";
    levelComplete->color = Color::white;
  }
  if (instant) {
    if (loseButton) {
      Transform& t = *loseButton->transform();
      t.SetLocalScale(Vec3::zero);
      TweenScale(tweens, t, Vec3::one, 0.35f).SetEase(Ease::OutBack).SetDelay(0.25f);
    }
    if (canvas) canvas->alpha = 1;
  } else if (canvas) {
    canvas->alpha = 0;
    TweenFade(tweens, *canvas, 1, kModuleFade);
  }
  HideGameModule();
  PulseMedium(engine());
}

void UIFinish::FailNext() {
  if (canvas) canvas->interactable = false;
  FadeOutButton(engine()->tweens(), loseButton.get());
  if (UIManager* m = manager()) m->Restart(0.25f);
}

void UIFinish::ReviveVideo() {
  Handle<UIFinish> me(this);
  ADManager::ShowRewardedAd(
      [me](bool success) {
        if (!success || !me) return;
        me->Hide();
        if (User::instance) User::instance->Revive();
      },
      "revive");
}

}  // namespace kp
