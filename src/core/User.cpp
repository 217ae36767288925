/*
 * Runs one attempt of the game scene from set-up to result. InitGame prepares the controller and
 * LoadData fills in the player's numbers, which InitLevels then turns into a league, a stage pool
 * and a built stage. RunGame opens the attempt, Finish or Fail closes it and Revive reopens it;
 * gameIsRunning decides whether an ending counts. Pausing, reviving and restarting all set the
 * game speed through ChangeTimeScale, so that the clock and its physics step stay matched. Money
 * earned or spent lives in memory until SaveData copies it to the store.
 */
#include "core/User.h"

#include <cmath>

#include "avatar/Fighter.h"
#include "avatar/Follow.h"
#include "avatar/Player.h"
#include "avatar/UserInput.h"
#include "characters/Enemy.h"
#include "core/LevelName.h"
#include "core/PlayerData.h"
#include "level/Level.h"
#include "level/StageManager.h"
#include "level/StagePool.h"
#include "platform/assets/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/scenes/SceneManager.h"
#include "platform/services/Haptics.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/ValueTweens.h"
#include "platform/ui/Image.h"
#include "services/EventsManager.h"
#include "services/GameServices.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UILeaguesProgress.h"
#include "ui/UIManager.h"
#include "ui/UIReviveScreen.h"

namespace kp {

namespace {

// The game scene's place in the build list.
constexpr int kGameSceneIndex = 1;
// 0.02 s gives 50 physics steps per game second. The slow-motion step of 0.01 s doubles that to
// 100, so motion stays finer while the time scale changes.
constexpr float kPhysicsStep = 0.02f;
constexpr float kSlowMotionPhysicsStep = 0.01f;
// Enemies this close to the avatar's position die when it is revived.
constexpr float kReviveClearRadius = 10;

void Pulse(const Engine* engine, HapticImpact impact) {
  if (!engine) return;
  if (GameServices* services = GameServices::Of(*engine)) services->haptics().Pulse(impact);
}

// Null means there is nowhere to report to, so callers test the result and skip the event; the
// attempt itself goes on without it.
EventsManager* Events(const Engine* engine) {
  if (!engine) return nullptr;
  GameServices* services = GameServices::Of(*engine);
  return services ? &services->events() : nullptr;
}

}  // namespace

// Covers this class's statics only; StageManager::savedLastLevelPassed keeps its value until the
// next LoadData overwrites it.
void User::ResetStatics() {
  instance.Reset();
  gameLoaded = false;
  temporalGameStartedCount = 0;
  temporalGameFinishedCount = 0;
}

// The strings are the names that authored scenes and their controls bind to, so they must stay the
// same even if a member is renamed. Run-time state such as moneys is not listed.
void User::Describe(FieldList<User>& f) {
  f.Field("player", &User::player)
      .Field("settings", &User::settingsAsset)
      .Field("UIManager", &User::UIManager)
      .Field("stageManager", &User::stageManager)
      .Field("userInput", &User::userInput)
      .Field("fighter", &User::fighter)
      .Method("RunGame", &User::RunGame)
      .Method("PauseGame", &User::PauseGame)
      .Method("ResumeGame", &User::ResumeGame)
      .Method("Restart", &User::Restart);
}

// InitGame has to come first: it loads the settings that the camera's smoothing value is taken
// from.
void User::Awake() {
  InitGame();
  if (UIManager && UIManager->userCamera) UIManager->userCamera->rotationSmoothDamp = settings.cameraRotationSmooth;
}

// The check matters when a second controller has already taken over: the old one's destruction
// must not clear the handle to the new one.
void User::OnDestroy() {
  if (instance == this) instance.Reset();
}

// The order matters. The instance is set before other components are called, so they can find the
// controller, and the data is loaded before the money texts and the stage, which show and use it.
void User::InitGame() {
  if (instance && instance.get() != this) LogWarning("User \"{}\": a second game controller replaces the live one", gameObject()->name());
  instance = this;
  engine()->targetFrameRate = 60;
  engine()->tweens().SetCapacity(1500, 300);

  if (Assets* assets = Assets::Of(*engine())) {
    LoadResult<Settings> loaded = LoadSettings(*assets, settingsAsset.path);
    if (loaded) settings = loaded.value();
    else LogError("User: the settings asset \"{}\" could not be read: {}", settingsAsset.path, loaded.error().ToString());
  } else {
    LogWarning("User: no assets to read the settings asset from; default settings");
  }

  if (fighter) fighter->InitializeFighter();
  else LogWarning("User: no fighter in the scene");
  LoadData();
  if (UIManager) {
    UIManager->UpdateMoneyText(false, false, -1, 1);
    UIManager->UpdateMoneyText(false, true, -1, 1);
  } else {
    LogWarning("User: no UIManager in the scene");
  }
  if (!gameLoaded) gameLoaded = true;
  InitLevels();
  if (UIManager) UIManager->FadeOnStart();
}

// Listeners run before the controller's own fields are filled, so a handler must not rely on
// moneys or currentStage being loaded yet. The currentStage... money counters are not stored and
// start at 0 with each controller.
void User::LoadData() {
  onApplicationLoaded.Raise();
  const PlayerData data = LoadPlayerData(engine()->prefs());
  knife = data.knife;
  moneys = data.moneys;
  secondoryMoneys = data.secondoryMoneys;
  collectedKeys = data.collectedKeys;
  currentStage = data.currentStage;
  nickname = data.nickname;
  StageManager::savedLastLevelPassed = data.savedLastLevelPassed;
  totalLevelsStarted = data.totalLevelsStarted;
}

// Copies every stored field into a fresh record. A new stored field needs a line both here and in
// LoadData; without this one the record would carry its default to the store.
void User::SaveData() {
  onApplicationSaved.Raise();
  PlayerData data;
  data.knife = knife;
  data.moneys = moneys;
  data.secondoryMoneys = secondoryMoneys;
  data.collectedKeys = collectedKeys;
  data.currentStage = currentStage;
  data.nickname = nickname;
  data.savedLastLevelPassed = StageManager::savedLastLevelPassed;
  data.totalLevelsStarted = totalLevelsStarted;
  SavePlayerData(engine()->prefs(), data);
}

// InitializeUI must run before league and level are read, as it is given the stage they depend on.
// Without the progress display the stage is chosen as league 0, level 1.
void User::InitLevels() {
  int league = 0;
  int levelInLeague = 1;
  if (UIManager && UIManager->leaguesProgress) {
    UIManager->leaguesProgress->InitializeUI(currentStage);
    league = UIManager->leaguesProgress->league;
    levelInLeague = UIManager->leaguesProgress->level;
  } else {
    LogWarning("User: no leagues progress; playing league 0");
  }
  if (!stageManager) {
    LogError("User: no stage manager in the scene; no stage is created");
    return;
  }
  const int n = stageManager->allStagesCount();
  stageManager->Initialize(currentStage, league, n, StagePool(currentStage, n, levelInLeague));
  LogInfo("{}", LevelName());
}

// A negative pack ID means no stage has been created. It must be caught before the cast to size_t,
// which would turn -1 into a huge index.
std::string User::LevelName() const {
  if (!stageManager || stageManager->currentPackID < 0) return {};
  const auto& pack = stageManager->stagesPacks[static_cast<size_t>(stageManager->currentPackID)];
  return kp::LevelName(stageManager->currentStageData.stageNumber, static_cast<Settings::LocationType>(pack.locationType));
}

// Each call counts a new attempt and restarts its timer. The counters go up before the event is
// sent, so with 4 starts in the store the event reports 5, and SendLevelFinish later reports the
// same 5.
void User::RunGame() {
  if (UIManager) {
    UIManager->HideStartMenu();
    if (UIManager->gameModule) {
      UIManager->gameModule->ShowInGameSlider(1);
      UIManager->gameModule->Show();
    }
  }
  gameIsRunning = true;
  if (player) player->nickname = nickname;
  Pulse(engine(), HapticImpact::Medium);
  ++temporalGameStartedCount;
  ++totalLevelsStarted;
  // Unscaled time makes the reported duration real seconds, whatever slow motion or a time scale
  // of 0 does in between.
  runGameTimeStamp = static_cast<float>(time().unscaledTime());
  if (EventsManager* events = Events(engine())) {
    // currentStage counts from 0, so with n = 30 the flag currentStage >= n is false at 29 and
    // turns true at 30, the first index past the list.
    const int n = stageManager ? stageManager->allStagesCount() : 0;
    events->SendEvent_LevelStart(stageManager ? stageManager->currentStageData.stageNumber : 0, LevelName(),
                                 totalLevelsStarted, "default", 1, currentStage >= n, Level::IsBossStage() ? "boss" : "normal",
                                 "classic");
  }
  onGameRunned.Raise();
}

// progress is a percentage: a win passes 100, and a loss at a level progress of 0.4 passes 40.
void User::SendLevelFinish(const char* result, float progress) {
  EventsManager* events = Events(engine());
  if (!events) return;
  const int n = stageManager ? stageManager->allStagesCount() : 0;
  const float seconds = static_cast<float>(time().unscaledTime()) - runGameTimeStamp;
  const int revives = UIManager && UIManager->reviveScreen ? UIManager->reviveScreen->revivesCount : 0;
  events->SendEvent_LevelFinish(stageManager ? stageManager->currentStageData.stageNumber : 0, LevelName(),
                                totalLevelsStarted, "default", 1, currentStage >= n, Level::IsBossStage() ? "boss" : "normal",
                                result, progress, seconds, revives, "classic");
}

// Clearing gameIsRunning makes a second call, or a Fail after the win, do nothing. PauseGame
// clears it too, so no ending counts during a pause.
void User::Finish(bool showUI) {
  if (!gameIsRunning) return;
  SaveData();
  Pulse(engine(), HapticImpact::Medium);
  gameIsRunning = false;
  // Sent before currentStage goes up, so that the event's currentStage >= n flag describes the
  // stage just played, as it did in RunGame.
  SendLevelFinish("win", 100);
  ++currentStage;
  StageManager::savedLastLevelPassed = -1;
  ++temporalGameFinishedCount;
  if (showUI && UIManager && UIManager->finishModule) UIManager->finishModule->FinishMenu();
  onGameFinished.Raise();
}

// currentStage stays as it is, so the next attempt plays the same stage index. Without a Level the
// reported progress is 0.
void User::Fail(bool show_ui_instant) {
  if (!gameIsRunning) return;
  SaveData();
  gameIsRunning = false;
  Pulse(engine(), HapticImpact::Heavy);
  if (UIManager && UIManager->finishModule) UIManager->finishModule->FailMenu(show_ui_instant);
  const float progress = Level::instance ? Level::instance->currentLevelProgress * 100 : 0;
  SendLevelFinish("lose", progress);
  onGameFailed.Raise();
}

// Without a revive screen nothing would ever raise the failure list, so the loss is settled here
// at once and the callback is called directly after Fail.
void User::ShowRevive(std::function<void()> onReviveFailed) {
  Pulse(engine(), HapticImpact::Heavy);
  if (Level::instance) Level::instance->StopEveryone(true);
  onRevive.Raise();
  UIReviveScreen* screen = UIManager ? UIManager->reviveScreen.get() : nullptr;
  if (!screen) {
    LogWarning("User: no revive screen; the loss is final");
    Fail(false);
    if (onReviveFailed) onReviveFailed();
    return;
  }
  if (onReviveFailed) screen->onReviveFailed.Add(std::move(onReviveFailed));
  else screen->onReviveFailed.Clear();
  screen->ShowReviveScreen();
}

// The time scale returns to 1 first because the fade tweens run in game time. Both are timed from
// this call: the screen is black at 0.35 s, when nearby enemies are cleared out of sight, starts
// to clear at 0.9 s, and play resumes at 1.25 s.
void User::Revive() {
  ChangeTimeScale(1, 0, false, 0);
  Image* fade = UIManager ? UIManager->cameraBlackFade.get() : nullptr;
  // The callbacks run later, so they hold a handle and do nothing if the controller is gone by
  // then.
  Handle<User> self(this);
  auto clearThreat = [self] {
    if (!self) return;
    Scene* scene = self->scene();
    // Hostages and drones come back with their own kinds of characters.
    const Vec3 avatar = self->player ? self->player->transform()->position() : Vec3{};
    for (Enemy* enemy : scene->FindObjectsOfType<Enemy>()) {
      SceneObject* pelvis = enemy->pelvisObject();
      // Distance is measured to the pelvis, not to the enemy's own object. An enemy without a
      // pelvis, or exactly 10 away, is left alone.
      if (!enemy->dead && pelvis && Vec3::Distance(pelvis->transform()->position(), avatar) < kReviveClearRadius)
        enemy->TakeDamage(0, true);
    }
  };
  auto resume = [self] {
    if (!self) return;
    if (Level::instance) Level::instance->StopEveryone(false);
    self->gameIsRunning = true;
  };
  if (!fade) {
    clearThreat();
    resume();
    return;
  }
  Handle<Image> image(fade);
  auto alphaOf = [image] { return image ? image->color.a : 0.0f; };
  auto setAlpha = [image](float a) {
    if (image) image->color.a = a;
  };
  TweenTo(engine()->tweens(), alphaOf, setAlpha, 1, 0.35f).SetLink(gameObject()).OnComplete(clearThreat);
  TweenTo(engine()->tweens(), alphaOf, setAlpha, 0, 0.35f).SetDelay(0.9f).SetLink(gameObject()).OnComplete(resume);
}

// A duration of 0 applies the value at once with the normal physics step; pausing, reviving and
// restarting use this form.
void User::ChangeTimeScale(float endValue, float duration, bool pingpong, float delay) {
  Clock& clock = engine()->time();
  clock.SetTimeScale(1);
  // Needed because an earlier linear change to a value other than 1 leaves the slow-motion step in
  // place.
  clock.SetFixedDeltaTime(kPhysicsStep);
  if (SlowmotionTween.IsActive()) SlowmotionTween.Complete();
  SlowmotionTween = {};
  if (duration == 0) {
    clock.SetTimeScale(endValue);
    return;
  }
  clock.SetFixedDeltaTime(kSlowMotionPhysicsStep);
  Engine* eng = engine();
  Tween tween = TweenTo(
      eng->tweens(), [eng] { return eng->time().timeScale(); }, [eng](float v) { eng->time().SetTimeScale(v); },
      endValue, duration);
  // This tween drives the time scale, so it must run on real time; in game time it would slow
  // itself down, and a change towards 0 would stall.
  tween.SetDelay(delay).SetUpdate(UpdateMode::Unscaled).SetLink(gameObject());
  if (pingpong) {
    tween.SetEase(settings.SlowMotionCurve).OnComplete([eng] { eng->time().SetFixedDeltaTime(kPhysicsStep); });
  } else {
    // Normal stepping returns only with normal speed: a change to 0.3 keeps the 0.01 s step until
    // the next ChangeTimeScale call.
    tween.SetEase(Ease::Linear).OnComplete([eng, endValue] {
      if (endValue == 1) eng->time().SetFixedDeltaTime(kPhysicsStep);
    });
  }
  SlowmotionTween = tween;
}

void User::PauseGame() {
  if (gameIsPaused) return;
  gameIsPaused = true;
  gameIsRunning = false;
  ChangeTimeScale(0, 0, false, 0);
}

void User::ResumeGame() {
  if (!gameIsPaused) return;
  gameIsPaused = false;
  gameIsRunning = true;
  ChangeTimeScale(1, 0, false, 0);
}

// The time scale is restored before KillAll, because the clock belongs to the engine and outlives
// the scene. The save comes before the reload, since the new controller reads its numbers from the
// store.
void User::Restart() {
  ChangeTimeScale(1, 0, false, 0);
  engine()->tweens().KillAll();
  SaveData();
  SceneManager* scenes = SceneManager::Of(*engine());
  if (!scenes) {
    LogError("User: no scene manager to reload the game scene with");
    return;
  }
  if (auto loaded = scenes->LoadScene(kGameSceneIndex); !loaded)
    LogError("User: the game scene could not be reloaded: {}", loaded.error().ToString());
}

// Saves only on the way into the background, while listeners are told of both directions, after
// the save.
void User::OnApplicationPause(bool paused) {
  if (paused) SaveData();
  onApplicationPaused.Raise(paused);
}

void User::OnApplicationQuit() { SaveData(); }

int User::GetMoneys(bool sessionMoneys, MoneyType moneyType) const {
  switch (moneyType) {
    case MoneyType::MainCurrency: return sessionMoneys ? currentStageMoneys : moneys;
    case MoneyType::SecondoryCurrency: return sessionMoneys ? currentStageSecondoryMoneys : secondoryMoneys;
  }
  return 0;
}

// The total and the attempt's own counter move together: from 50, adding 20 gives a total of 70
// and raises the attempt's counter by 20. An animateTime of 0 or less leaves the money text as it
// is.
void User::AddMoneys(int value, MoneyType moneyType, float animateTime) {
  Pulse(engine(), HapticImpact::Light);
  bool changed = true;
  switch (moneyType) {
    case MoneyType::MainCurrency:
      moneys += value;
      currentStageMoneys += value;
      break;
    case MoneyType::SecondoryCurrency:
      secondoryMoneys += value;
      currentStageSecondoryMoneys += value;
      break;
    default: changed = false;
  }
  if (changed && animateTime > 0 && UIManager)
    UIManager->UpdateMoneyText(true, moneyType == MoneyType::SecondoryCurrency, -1, animateTime);
}

// Goes through AddMoneys with the sign turned, so spending lowers the attempt's counter too, and
// value is to be passed as a positive amount.
void User::RemoveMoneys(int value, MoneyType moneyType, float animateTime) { AddMoneys(-value, moneyType, animateTime); }

}  // namespace kp
