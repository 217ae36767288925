#pragma once

#include <functional>
#include <string>

#include "core/ICurrency.h"
#include "core/MoneyType.h"
#include "core/Settings.h"
#include "platform/assets/AssetRef.h"
#include "platform/event/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace kp {

class Fighter;
class Player;
class StageManager;
class UIManager;
class UserInput;

// The game controller: owns one run of the game scene. On creation it wires up
// the avatar, loads the stored data, shows the money, picks and builds the stage
// and fades the scene in; then it runs the attempt's life cycle (RunGame, Finish,
// Fail, ShowRevive, Revive, pause, Restart), owns the time scale and is the one
// place the player's core data is loaded and saved.
//
// The game scene is reloaded for every attempt, so only the statics outlive one.
// References that are missing in the scene are skipped with a warning.
class User : public Component, public ICurrency {
 public:
  // The live controller, set first thing on creation.
  static inline Handle<User> instance;
  // True once the first initialisation of this process ran.
  static inline bool gameLoaded = false;
  static inline int temporalGameStartedCount = 0;
  static inline int temporalGameFinishedCount = 0;
  // The statics back to a fresh process's (tests).
  static void ResetStatics();

  // --- Authored references. ---
  Handle<Player> player;  // the avatar; the camera and the revive logic treat it as the player
  AssetRef<SettingsAsset> settingsAsset{std::string(kSettingsPath)};
  Handle<kp::UIManager> UIManager;  // the screens; named as the scenes and other components know it
  Handle<StageManager> stageManager;
  Handle<UserInput> userInput;
  Handle<Fighter> fighter;

  // The loaded settings asset (read-only for everyone else).
  Settings settings;

  // --- Attempt state. ---
  bool gameIsRunning = false;  // an attempt runs and is not paused
  bool gameIsPaused = false;   // paused by the home screen

  // Raised at the start of every save / load, so listeners store and read their
  // own keys in the same step.
  Event<> onApplicationSaved;
  Event<> onApplicationLoaded;
  Event<bool> onApplicationPaused;
  Event<> onGameRunned;
  Event<> onGameFinished;
  Event<> onGameFailed;
  Event<> onRevive;  // the revive offer is being shown

  float runGameTimeStamp = 0;  // unscaled seconds at RunGame
  Tween SlowmotionTween;

  // --- Stored data (see StoredKeys.h). ---
  int moneys = 50;
  int knife = 0;
  int secondoryMoneys = 0;
  int collectedKeys = 0;
  int currentStage = 0;  // stages won: the 0-based index of the next stage
  int currentStageMoneys = 0;
  int currentStageSecondoryMoneys = 0;
  int totalLevelsStarted = 0;
  std::string nickname = "Player";

  void InitGame();
  void LoadData();
  // Raises onApplicationSaved, sets the controller's keys and writes the store.
  void SaveData();
  void InitLevels();
  // Bound to the start control of the start menu.
  void RunGame();
  // The win; ignored unless an attempt runs.
  void Finish(bool showUI);
  // The loss; ignored unless an attempt runs.
  void Fail(bool show_ui_instant);
  // Freezes every character and opens the revive offer. `onReviveFailed` joins the
  // revive screen's list; none clears that list.
  void ShowRevive(std::function<void()> onReviveFailed = {});
  void Revive();
  // Time scale to `endValue` over `duration` real seconds after `delay`; with
  // `pingpong` along the settings' slow-motion curve and back. A running change
  // is completed first. Physics steps at 0.01 s while a change runs.
  void ChangeTimeScale(float endValue, float duration, bool pingpong, float delay);
  void PauseGame();
  void ResumeGame();
  // Saves and reloads the game scene.
  void Restart();

  int GetMoneys(bool sessionMoneys, MoneyType moneyType) const override;
  void AddMoneys(int value, MoneyType moneyType, float animateTime) override;
  void RemoveMoneys(int value, MoneyType moneyType, float animateTime) override;

  // The level name of the created stage (stage_7_city), empty without a stage.
  std::string LevelName() const;

  void Awake() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  static void Describe(FieldList<User>& f);

 private:
  void SendLevelFinish(const char* result, float progress);
};

}  // namespace kp
