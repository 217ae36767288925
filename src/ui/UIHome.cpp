#include "ui/UIHome.h"

#include "core/User.h"
#include "platform/scene/Handle.h"
#include "platform/ui/CanvasGroup.h"
#include "services/ADManager.h"
#include "ui/UIManager.h"

namespace kp {

void UIHome::InitializeHomeScreen() {
  User* user = User::instance.get();
  if (!user || applicationPaused_.Active()) return;
  applicationPaused_ = user->onApplicationPaused.AddScoped([self = Handle<UIHome>(this)](bool paused) {
    if (self) self->OnApplicationPaused(paused);
  });
}

void UIHome::OnApplicationPaused(bool paused) {
  if (!paused) return;
  const ADManager* ads = ADManager::instance.get();
  const User* user = User::instance.get();
  if ((ads && ads->isADPlaying) || !user || !user->gameIsRunning) return;
  Show();
}

void UIHome::Show() {
  // Only a running stage pauses: resuming sets the stage running again, which
  // after a win or a loss would let it end a second time.
  User* user = User::instance.get();
  if (!user || (!user->gameIsRunning && !user->gameIsPaused)) return;
  UIScreen::Show();
  user->PauseGame();
}

void UIHome::Hide() {
  UIScreen::Hide();
  if (User* user = User::instance.get()) user->ResumeGame();
}

void UIHome::ClickHome() {
  if (canvas) canvas->interactable = false;
  if (UIManager* screens = manager()) screens->Restart(0.3f);
}

void UIHome::ClickResume() { Hide(); }

void UIHome::Describe(FieldList<UIHome>& f) {
  f.Inherit<UIScreen>().Method("ClickHome", &UIHome::ClickHome).Method("ClickResume", &UIHome::ClickResume);
}

}  // namespace kp
