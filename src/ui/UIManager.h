#pragma once

#include <functional>
#include <string>

#include "platform/event/ScopedListener.h"
#include "platform/routine/RoutineHandle.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Button;
class Camera;
class CanvasGroup;
class Follow;
class Image;
class InputField;
class Text;
class UIFinish;
class UIGame;
class UIHome;
class UILeaguesProgress;
class UIReviveScreen;

// The hub of the interface: holds every screen and HUD module (all set in the
// scene; it owns none) and the few screen-wide effects: the black camera fade,
// the currency counters, the start menu, the name field, a countdown and the
// restart of the scene.
class UIManager : public Component {
 public:
  static inline Handle<UIManager> instance;
  // The camera that follows the avatar: the game controller's screens, else the last screens made.
  static Follow* AvatarCamera();
  // Accumulator of the continuous haptic ticker; outlives scene loads.
  static inline float currentTime = 0;

  Handle<Button> settingsButton;
  Handle<CanvasGroup> startMenu;
  Handle<CanvasGroup> timerCanvas;
  Handle<Text> timer;
  Handle<InputField> nameField;
  Handle<CanvasGroup> moneyText;
  Handle<Text> coinsText;
  Handle<Image> coinsIcon;
  Handle<Text> rubiesText;
  Handle<Image> rubyIcon;
  Handle<Follow> userCamera;
  Handle<Follow> worldCurveController;
  Handle<Camera> uiCamera;
  Handle<Camera> mainCamera;
  Handle<Image> cameraBlackFade;
  Handle<UIReviveScreen> reviveScreen;
  Handle<UILeaguesProgress> leaguesProgress;
  Handle<UIGame> gameModule;
  Handle<UIFinish> finishModule;
  Handle<UIHome> homeScreen;

  int tempCoinsCount = 0;  // last shown values of the two counters
  int tempRubyCount = 0;

  // `value` -1 takes the amount from the game controller. `counter` counts from
  // the last shown value over `counterTime` s; otherwise the text is set at once.
  void UpdateMoneyText(bool counter, bool ruby, int value = -1, float counterTime = 0);
  void FadeOnStart();
  void FadeInAndOut(float duration, float delay);
  // Fades to black in real time after `delay`, then restarts the game scene.
  void Restart(float delay);
  // Called on every update of an animation that wants a steady buzz; counts
  // fixed steps, not time.
  static void ContinuousTaptic(float delay, const std::function<void()>& onTaptic, float fixedDeltaTime);
  // Bound to the name field's end of edit. Keeps at most kNameLength
  // characters and drops control characters; a name left empty keeps the old one.
  void InputName(const std::string& text);
  static constexpr int kNameLength = 16;
  // `text` as a nickname: control characters dropped, cut to kNameLength characters.
  static std::string CleanName(const std::string& text);
  void RunTimer(int time, std::function<void()> onTimerEnd);
  void HideStartMenu();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Describe(FieldList<UIManager>& f);

 private:
  ScopedListener gameRunned_;
  RoutineHandle coinsCounter_;
  RoutineHandle rubyCounter_;
};

}  // namespace kp
