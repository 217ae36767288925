/*
 * Opens and closes a screen by switching its object on or off around a fade of its canvas group.
 * Show activates first and then fades in; Hide fades out, deactivates and raises onScreenClose
 * last. Without a canvas group both still work, at once and with a warning.
 */
#include "ui/UIScreen.h"

#include "core/User.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/UIManager.h"
#include "ui/UiTweens.h"

namespace kp {

namespace {
constexpr float kFadeSeconds = 0.3f;
}

void UIScreen::Show() {
  if (gameObject()->activeSelf()) return;
  gameObject()->SetActive(true);
  if (!canvas) {
    LogWarning("{}: screen without its canvas group; shown without a fade", gameObject()->name());
    return;
  }
  // Set again on each opening, because Hide leaves the group non-interactable.
  canvas->interactable = true;
  canvas->alpha = 0;
  TweenFade(engine()->tweens(), *canvas, 1, kFadeSeconds).SetUpdate(UpdateMode::Unscaled).SetLink(this);
}

void UIScreen::Hide() {
  if (!gameObject()->activeSelf()) return;
  if (!canvas) {
    LogWarning("{}: screen without its canvas group; hidden without a fade", gameObject()->name());
    gameObject()->SetActive(false);
    // Raised here too, so listeners learn of the close with or without a fade.
    onScreenClose.Raise();
    return;
  }
  canvas->interactable = false;
  canvas->alpha = 1;
  TweenFade(engine()->tweens(), *canvas, 0, kFadeSeconds)
      .SetUpdate(UpdateMode::Unscaled)
      .SetLink(this)
      .OnComplete([this] {
        // Deactivated first, so that a listener may show the screen again.
        gameObject()->SetActive(false);
        onScreenClose.Raise();
      });
}

UIManager* UIScreen::manager() const {
  // Asks the controller alone; unlike UIManager::AvatarCamera it does not fall back on
  // UIManager::instance.
  User* user = User::instance.get();
  return user ? user->UIManager.get() : nullptr;
}

void UIScreen::Describe(FieldList<UIScreen>& f) {
  f.Field("canvas", &UIScreen::canvas).Method("Show", &UIScreen::Show).Method("Hide", &UIScreen::Hide);
}

}  // namespace kp
