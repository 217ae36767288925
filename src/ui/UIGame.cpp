/*
 * Drives the in-game progress bar and stage number. Start settles which slider `progressSlider`
 * means, and UpdateSlider then moves that one without asking about the stage kind.
 */
#include "ui/UIGame.h"

#include "core/User.h"
#include "level/Level.h"
#include "platform/engine/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/text/NumberText.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/UiTweens.h"

namespace kp {

namespace {
constexpr float kSliderSpeed = 0.5f;  // bar units per real second
}

void UIGame::Start() {
  // If no boss slider is found, the authored `progressSlider` stays in use.
  if (Level::IsBossStage()) {
    if (bossSliderGroup)
      if (Slider* boss = bossSliderGroup->GetComponentInChildren<Slider>(true)) progressSlider = boss;
  } else if (progressLevelText) {
    const User* user = User::instance.get();
    // The counter is 0-based: 4 stages won shows 5, and no user shows 1.
    progressLevelText->text = ToText((user ? user->currentStage : 0) + 1);
  }
}

void UIGame::ShowInGameSlider(float alpha) {
  CanvasGroup* group = Level::IsBossStage() ? bossSliderGroup.get() : sliderGroup.get();
  if (group) TweenFade(engine()->tweens(), *group, alpha, 0.35f).SetLink(this);
}

void UIGame::UpdateSlider(float value) {
  Slider* slider = progressSlider.get();
  if (!slider) return;
  TweenManager& tweens = engine()->tweens();
  // Ends the move in progress first, so that two tweens do not pull the bar to different values.
  tweens.Kill(slider);
  // Being speed-based, the tween takes time by distance: 0.2 to 0.7 lasts one second.
  TweenValue(tweens, *slider, value, kSliderSpeed)
      .SetSpeedBased()
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateMode::Unscaled)
      .SetLink(this);
}

void UIGame::Describe(FieldList<UIGame>& f) {
  f.Inherit<UIScreen>()
      .Field("bossSliderGroup", &UIGame::bossSliderGroup)
      .Field("sliderGroup", &UIGame::sliderGroup)
      .Field("progressSlider", &UIGame::progressSlider)
      .Field("progressLevelText", &UIGame::progressLevelText)
      .Method("ShowInGameSlider", &UIGame::ShowInGameSlider)
      .Method("UpdateSlider", &UIGame::UpdateSlider);
}

}  // namespace kp
