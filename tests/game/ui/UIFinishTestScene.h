/*
 * Provides the scene shared by tests of the end screens, built in code instead of loaded from
 * templates. The fixture creates the level, the finish and revive screens, the ad manager, the
 * screen manager and the user, links them and marks an attempt as running. Tests drive it through
 * the user or the screens, advance time with the harness and read the results from the public
 * pointers and counters. Static instances are cleared before and after each test, because they
 * would otherwise carry one test's objects into the next.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/User.h"
#include "level/Level.h"
#include "platform/log/LogCapture.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/engine/Engine.h"
#include "platform/testing/Harness.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "services/ADManager.h"
#include "services/DesktopReachability.h"
#include "services/EventsManager.h"
#include "services/GameServices.h"
#include "services/RecordedAnalytics.h"
#include "ui/UIEffects.h"
#include "ui/UIFinish.h"
#include "ui/UIManager.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIReviveScreen.h"

namespace kp::test {

// The desktop twins of the outside services, added to an engine for as long as they live.
struct DesktopServices {
  // The engine keeps a pointer to the services member, which is why this object removes it on
  // destruction and cannot be copied.
  explicit DesktopServices(Engine& engine) : engine_(&engine) { engine.AddSystem(&services); }
  ~DesktopServices() { engine_->RemoveSystem(&services); }
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  DesktopHaptics haptics;
  DesktopReachability reachability;
  RecordedAnalytics analytics;
  // The events and services objects are built from the members above them, so the declaration
  // order has to stay.
  EventsManager events{analytics, reachability};
  GameServices services{haptics, events, reachability};

 private:
  // Not owned; it must outlive this object, whose destructor uses it.
  Engine* engine_;
};

// A small game scene built in code: the game controller (its stage, avatar and
// catalogue left out), a level to count kills, the screen manager with its
// black fade, the finish module, the revive screen and the ad manager, over a
// headless engine with desktop services. An attempt is running.
class EndScreensTest : public ::testing::Test {
 public:
  // The build order follows the links: the screens and the fade exist before the manager that
  // points at them, and the manager before the user that points at it.
  EndScreensTest() {
    ResetStatics();
    Scene& s = h.scene();

    level = h.Create("Level")->AddComponent<Level>();
    h.Create("UIEffects")->AddComponent<UIEffects>();
    Canvas* canvas = UiFactory::CreateCanvas(s, "Canvas");
    Transform* root = canvas->transform();
    BuildFinish(s, root);
    BuildRevive(s, root);
    blackFade = UiFactory::CreateImage(s, "Black Fade", root, {}, {1080, 1920}, Color{0, 0, 0, 0});

    // The manager is created under construction so that its references are filled in before
    // FinishConstruction completes it. The user below follows the same pattern.
    SceneObject* managerObject = s.CreateObjectUnderConstruction("UIManager");
    manager = managerObject->AddComponent<UIManager>();
    manager->cameraBlackFade = blackFade;
    manager->finishModule = finish;
    manager->reviveScreen = revive;
    s.FinishConstruction(managerObject);

    ads = h.Create("ADManager")->AddComponent<ADManager>();

    SceneObject* userObject = s.CreateObjectUnderConstruction("User");
    user = userObject->AddComponent<User>();
    user->UIManager = manager;
    s.FinishConstruction(userObject);
    // Set directly rather than through RunGame, so the tests start in the middle of an attempt.
    user->gameIsRunning = true;
    // These counters let a test tell one notification from two, for instance when Fail is called
    // twice.
    user->onGameFailed.Add([this] { ++failed; });
    user->onGameFinished.Add([this] { ++finished; });
    // One step lets the components start before a test body acts on them.
    h.Step();
  }

  // Runs before the members are destroyed, so the static instances are cleared while the scene
  // still exists.
  ~EndScreensTest() override { ResetStatics(); }

  static void ResetStatics() {
    User::ResetStatics();
    Level::instance.Reset();
    UIManager::instance.Reset();
    ADManager::instance.Reset();
    UIEffects::instance.Reset();
  }

  // The avatar's death: the offer, with a callback that counts the final loss.
  void Die() {
    // Counts the calls, so a test can see that the final loss came once, or not at all.
    user->ShowRevive([this] { ++reviveFailedCalls; });
  }
  void Kill(int kills) {
    for (int i = 0; i < kills; ++i) level->CountEnemyKill();
  }
  bool FailScreenShown() const {
    // Both flags are needed: the fail part keeps its own active flag even when the module around
    // it is hidden.
    return finish->gameObject()->activeSelf() && finish->failScreen && finish->failScreen->activeSelf();
  }
  bool ReviveShown() const { return revive->gameObject()->activeSelf(); }
  // Whether the screen manager has asked for the scene to reload (its fade is black).
  bool RestartRequested() const { return blackFade->color.a >= 1; }

  // The bare controller warns about everything the scene leaves out.
  LogCapture log{LogCapture::Console::Silence};
  // Declared before the desktop services, which take its engine, and so destroyed after them.
  Harness h;
  DesktopServices desktop{h.engine()};
  // A shortcut into the services above; it has to follow them in the declaration order.
  DesktopReachability& reachability = desktop.reachability;

  // The scene owns these objects; the pointers are only for reaching them and hold for as long as
  // the harness does.
  Level* level = nullptr;
  UIManager* manager = nullptr;
  UIFinish* finish = nullptr;
  UIReviveScreen* revive = nullptr;
  UIPerfectButton* reviveButton = nullptr;
  Button* noThanks = nullptr;
  Image* blackFade = nullptr;
  ADManager* ads = nullptr;
  User* user = nullptr;
  int failed = 0;
  int finished = 0;
  int reviveFailedCalls = 0;

 private:
  // Makes a container of 1080 by 1920, the size of the whole layout, so that children can be
  // placed by offsets from the screen's centre.
  static SceneObject* Group(Scene& s, const std::string& name, Transform* parent) {
    SceneObject* o = UiFactory::CreateRect(s, name, parent, {}, {1080, 1920})->gameObject();
    return o;
  }

  void BuildFinish(Scene& s, Transform* root) {
    SceneObject* module = Group(s, "Finish", root);
    // Switched off before the component is added, so the fields are filled while the screen is
    // inactive and it starts hidden, as in the template.
    module->SetActive(false);
    auto* group = module->AddComponent<CanvasGroup>();
    finish = module->AddComponent<UIFinish>();
    finish->canvas = group;
    Transform* m = module->transform();
    // Placed beside the win and fail parts, not inside either, because both results write to the
    // same headline.
    finish->levelComplete = UiFactory::CreateText(s, "Headline", m, {0, 600}, {900, 120}, "");

    SceneObject* win = Group(s, "Win", m);
    win->SetActive(false);
    finish->winScreen = win;
    finish->killsGroup = UiFactory::CreateRect(s, "Kills", win->transform(), {0, 200}, {400, 120});
    finish->killsText = UiFactory::CreateText(s, "KillsText", finish->killsGroup->transform(), {}, {300, 100}, "");
    finish->moneysGroup = UiFactory::CreateRect(s, "Coins", win->transform(), {0, 50}, {400, 120});
    finish->moneysText = UiFactory::CreateText(s, "CoinsText", finish->moneysGroup->transform(), {}, {300, 100}, "");
    // Left active, so a test that later finds it hidden knows that the screen did it.
    finish->skinProgress = UiFactory::CreateRect(s, "SkinProgress", win->transform(), {0, -150}, {800, 80})->gameObject();
    finish->winButton = UiFactory::CreateButton(s, "WinButton", win->transform(), {0, -600}, {600, 180}, "NEXT");
    // Leaving the win screen fades this button through its group; the lose button gets one for the
    // same reason.
    finish->winButton->gameObject()->AddComponent<CanvasGroup>();

    SceneObject* fail = Group(s, "Fail", m);
    fail->SetActive(false);
    finish->failScreen = fail;
    finish->loseButton = UiFactory::CreateButton(s, "LoseButton", fail->transform(), {0, -600}, {600, 180}, "RETRY");
    finish->loseButton->gameObject()->AddComponent<CanvasGroup>();
  }

  void BuildRevive(Scene& s, Transform* root) {
    SceneObject* screen = Group(s, "Revive", root);
    // Hidden before its component is added, as with the finish module.
    screen->SetActive(false);
    auto* group = screen->AddComponent<CanvasGroup>();
    revive = screen->AddComponent<UIReviveScreen>();
    revive->group = group;
    Transform* t = screen->transform();
    revive->blackout = UiFactory::CreateImage(s, "Blackout", t, {}, {1080, 1920}, Color{0, 0, 0, 0.7f});
    revive->header = UiFactory::CreateText(s, "Header", t, {0, 600}, {900, 120}, "");
    revive->counterProgressLine = UiFactory::CreateImage(s, "Ring", t, {0, 150}, {400, 400});
    revive->counterProgressCenter = UiFactory::CreateImage(s, "Centre", t, {0, 150}, {300, 300});
    for (Image* ring : {revive->counterProgressLine.get(), revive->counterProgressCenter.get()})
      ring->type = Image::Type::Filled;
    Text* decline = UiFactory::CreateText(s, "NoThanks", t, {0, -700}, {500, 100}, "no thanks");
    // The button sits on the text's own object, so the words themselves are the control that
    // declines the offer.
    noThanks = decline->gameObject()->AddComponent<Button>();
    revive->noThanks = decline;
    Button* video = UiFactory::CreateButton(s, "ReviveButton", t, {0, -300}, {600, 180}, "REVIVE");
    SceneObject* videoObject = video->gameObject();
    // Shares an object with the plain button it refers to, the same arrangement the layout test
    // requires of the template.
    reviveButton = videoObject->AddComponent<UIPerfectButton>();
    // The button's effect must not begin by itself; the revive screen starts it during the offer.
    reviveButton->playOnAwake = false;
    reviveButton->button = video;
    revive->reviveButton = reviveButton;
  }
};

}  // namespace kp::test
