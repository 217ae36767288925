#pragma once

#include "platform/event/ListenerId.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Sequence.h"
#include "ui/UIScreen.h"

namespace kp {

class Button;
class RectTransform;
class SceneObject;
class Text;

// The end of a stage on the screen side: the win layout (headline, kills,
// coins paid, skin progress, the win button) and the fail layout (headline, the
// lose button). Both end in a restart of the scene behind the black fade.
class UIFinish : public UIScreen {
 public:
  static constexpr int kBossStageMoneys = 150;
  static constexpr int kMoneysPerKill = 5;

  // The skin-progress bar's object; hidden while no level-reward skin is left.
  Handle<SceneObject> skinProgress;
  Handle<RectTransform> killsGroup;
  Handle<Text> killsText;
  Handle<RectTransform> moneysGroup;
  Handle<Text> moneysText;
  Handle<SceneObject> winScreen;
  Handle<SceneObject> failScreen;
  Handle<Button> winButton;   // its own CanvasGroup fades it out
  Handle<Button> loseButton;  // its own CanvasGroup fades it out
  Handle<Text> levelComplete;  // headline

  // After the game controller saved, reported and advanced the stage counter.
  void FinishMenu();
  // `instant`: the module shows at once and only the lose button pops in.
  void FailMenu(bool instant);
  // Listener of the win button.
  void WinNext();
  // Bound to the lose button.
  void FailNext();
  // The skin bar completed: the gift screen takes over, then the scene restarts.
  void GetTreasure();
  // A revive from the fail screen for a video; for a scene binding.
  void ReviveVideo();
  // Points the skin bar at the next level-reward skin, or hides it.
  void InitializeSkinUnlock();
  // Pays `moneys` coins at once (the next save stores them), pops the results,
  // counts the coins on screen, pops the win button.
  void WinSequence(int moneys);

  // The coins a won stage pays: a boss stage a fixed sum, else per kill.
  static int StageMoneys(bool bossStage, int kills);

  static void Describe(FieldList<UIFinish>& f);

 private:
  ListenerId winListener_;
};

}  // namespace kp
