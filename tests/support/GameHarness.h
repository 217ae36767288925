#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "avatar/Fighter.h"
#include "bosses/Helycopter.h"
#include "core/User.h"
#include "level/Level.h"
#include "level/StageManager.h"
#include "level/WaypointsManager.h"
#include "onboarding/GameRuntime.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/math/Vec2.h"
#include "platform/render/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "services/ADManager.h"
#include "services/RecordedAnalytics.h"
#include "ui/UIEffects.h"
#include "ui/UIManager.h"

namespace kp::test {

// Boots the real game scene headless, as a player gets it: every system and
// service of the game, in-memory prefs and analytics (unless a data folder is
// given), a seeded random source and fixed 1/60 s frames. The pointer is driven
// by a script. The game's statics are reset first, as in a fresh process.
class GameHarness {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  struct Options {
    std::uint64_t seed = 1;
    std::filesystem::path dataDir;  // empty: in memory
    bool offline = false;
    // Runs before the scene loads: preset stored data, for one.
    std::function<void(GameRuntime&)> beforeLoad;
    bool load = true;
  };

  GameHarness() : GameHarness(Options{}) {}
  explicit GameHarness(const Options& options)
      : runtime_(MakeRuntimeOptions(options)) {
    ResetGameStatics();
    runtime_.input().SetSource(&script);
    if (options.beforeLoad) options.beforeLoad(runtime_);
    if (options.load) loaded_ = runtime_.LoadScene("Game");
  }
  ~GameHarness() {
    runtime_.Shutdown();
    ResetGameStatics();
  }

  static void ResetGameStatics() {
    User::ResetStatics();
    StageManager::ResetStatics();
    Level::instance.Reset();
    WaypointsManager::instance.Reset();
    UIManager::instance.Reset();
    Helycopter::instance.Reset();
    ADManager::instance.Reset();
    UIEffects::instance.Reset();
  }

  bool loaded() const { return loaded_; }
  GameRuntime& runtime() { return runtime_; }
  Engine& engine() { return runtime_.engine(); }
  Scene& scene() { return runtime_.engine().scene(); }
  User* user() const { return User::instance.get(); }
  kp::UIManager* ui() const { return UIManager::instance.get(); }
  // Null when the harness was given a data folder (the file service records instead).
  RecordedAnalytics* analytics() { return dynamic_cast<RecordedAnalytics*>(&runtime_.analytics()); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine().Frame(kFrame);
  }
  void RunSeconds(double seconds) {
    const double end = engine().time().unscaledTime() + seconds - 1e-9;
    while (engine().time().unscaledTime() < end) engine().Frame(kFrame);
  }
  // Frames until `condition` holds; false when `timeoutSeconds` of real time ran out.
  bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    const double end = engine().time().unscaledTime() + timeoutSeconds;
    while (!condition()) {
      if (engine().time().unscaledTime() >= end) return false;
      engine().Frame(kFrame);
    }
    return true;
  }

  // A tap at a screen point (pixels, origin bottom-left), run until its release
  // has been handled.
  void TapScreen(Vec2 at, int heldFrames = 1) {
    script.Tap(at, heldFrames);
    Step(heldFrames + 1);
  }
  // Taps the centre of the element that `component` sits on.
  void TapUi(const Component& component) {
    const RectTransform* rect = component.GetComponent<RectTransform>();
    if (rect) TapScreen(RectTransformUtility::ScreenCenterOf(*rect));
  }
  // The screen point where a world point appears in the main camera.
  Vec2 ScreenPointOf(Vec3 world) const {
    const Camera* camera = ui() ? ui()->mainCamera.get() : nullptr;
    if (!camera) return {};
    const Vec3 screen = camera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
  }

  ScriptedInput script;

 private:
  static GameRuntimeOptions MakeRuntimeOptions(const Options& options) {
    GameRuntimeOptions o;
    o.seed = options.seed;
    o.dataDir = options.dataDir;
    o.offline = options.offline;
    return o;
  }

  GameRuntime runtime_;
  bool loaded_ = false;
};

}  // namespace kp::test
