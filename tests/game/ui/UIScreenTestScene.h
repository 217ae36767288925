#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/User.h"
#include "platform/log/LogCapture.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Clock.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "support/GameHarness.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"

namespace kp::test {

// The game's engine and services without the game scene, and a bare game
// controller (it references nothing, so it skips every step that needs the
// scene) whose fields a test sets directly.
class ScreensTest : public ::testing::Test {
 protected:
  static GameHarness::Options Bare() {
    GameHarness::Options options;
    options.load = false;
    return options;
  }
  ScreensTest() : game(Bare()) {
    user = game.scene().CreateObject("User")->AddComponent<User>();
    UIManager::currentTime = 0;
  }
  ~ScreensTest() override { UIManager::currentTime = 0; }

  SceneObject* Create(const std::string& name, Transform* parent = nullptr) {
    SceneObject* o = game.scene().CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
  }
  // A screen of type T with its group, hidden (inactive) unless `shown`.
  template <class T>
  T* MakeScreen(const std::string& name, bool shown = false) {
    SceneObject* o = Create(name);
    auto* screen = o->AddComponent<T>();
    screen->canvas = o->AddComponent<CanvasGroup>();
    o->SetActive(shown);
    return screen;
  }
  // A screen manager on its own object; its Start runs at the next frame.
  UIManager* MakeManager() {
    auto* manager = Create("UIManager")->AddComponent<UIManager>();
    user->UIManager = manager;
    return manager;
  }
  void SetTimeScale(float scale) { game.engine().time().SetTimeScale(scale); }

  LogCapture log{LogCapture::Console::Silence};
  GameHarness game;
  User* user = nullptr;
};

}  // namespace kp::test
