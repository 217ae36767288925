#pragma once

#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "ui/UIScreen.h"

namespace kp {

class CanvasGroup;
class Slider;
class Text;

// The in-game HUD: the stage's progress bar and level number, or on a boss
// stage the boss's own bar.
class UIGame : public UIScreen {
 public:
  Handle<CanvasGroup> bossSliderGroup;  // holds the boss stage's bar
  Handle<CanvasGroup> sliderGroup;      // the normal bar and its level number
  Handle<Slider> progressSlider;        // 0..1; replaced by the boss bar on a boss stage
  Handle<Text> progressLevelText;

  // Fades the bar of this stage's kind to `alpha` over 0.35 s.
  void ShowInGameSlider(float alpha);
  // Moves the bar to `value` at 0.5 per real second, from where it is now.
  void UpdateSlider(float value);

  void Start() override;

  static void Describe(FieldList<UIGame>& f);
};

}  // namespace kp
