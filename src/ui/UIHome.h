#pragma once

#include "platform/event/ScopedListener.h"
#include "platform/scene/FieldList.h"
#include "ui/UIScreen.h"

namespace kp {

// The pause screen: showing it pauses the game, hiding it resumes; it also
// opens by itself when the app goes to the background during a stage.
class UIHome : public UIScreen {
 public:
  // Listens to the game controller's application pause; once per scene (the
  // screen manager calls it at its start). Later calls change nothing.
  void InitializeHomeScreen();
  // Opens only while a stage runs (or is already paused).
  void Show() override;
  void Hide() override;
  // Bound to the home button: back to the start menu through a restart.
  void ClickHome();
  // Bound to the resume button.
  void ClickResume();

  static void Describe(FieldList<UIHome>& f);

 private:
  void OnApplicationPaused(bool paused);

  ScopedListener applicationPaused_;
};

}  // namespace kp
