// The game scene as a player gets it: it loads cleanly, every reference the
// game controller and the screen manager hold is wired, the camera rig sits on
// the avatar's eye with the hands in view, and the hands answer the avatar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/Follow.h"
#include "avatar/WeaponHandler.h"
#include "platform/animation/Animator.h"
#include "platform/log/LogCapture.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "support/GameHarness.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"

namespace kp {
namespace {

// Only warnings and worse are kept, each on its own line, so that a failed count shows the
// messages behind it. With none the result is empty.
std::string Describe(const std::vector<LogCapture::Line>& lines) {
  std::string out;
  for (const LogCapture::Line& line : lines)
    if (line.level >= LogLevel::Warning) out += "\n  " + line.text;
  return out;
}

class GameSceneTest : public ::testing::Test {
 protected:
  // The capture is declared before the harness because members are built in order: it is already
  // listening when the harness loads the scene, and it is still there when the harness is torn
  // down.
  LogCapture log{LogCapture::Console::Keep};
  test::GameHarness game;

  // Each link is checked before it is followed, so a scene that lacks one gives null and the tests
  // stop at their own assertion instead of crashing.
  Animator* hands() const {
    return game.user() && game.user()->fighter && game.user()->fighter->weaponHandler
               ? game.user()->fighter->weaponHandler->handAnim.get()
               : nullptr;
  }
};

TEST_F(GameSceneTest, LoadsAndRunsItsFirstSecondWithoutWarnings) {
  ASSERT_TRUE(game.loaded());
  game.RunSeconds(1);
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u) << Describe(log.Lines());
}

// Pairs a name for the failure text with a check. Using a function lets one list mix fields of
// different types, and plain values too.
template <class T>
struct Reference {
  const char* name;
  std::function<bool(const T&)> set;
};

template <class T>
void ExpectSet(const T& owner, const std::vector<Reference<T>>& references) {
  // A missing reference does not stop the loop, so one run names all that are empty.
  for (const Reference<T>& reference : references) EXPECT_TRUE(reference.set(owner)) << reference.name << " is empty";
}

TEST_F(GameSceneTest, EveryReferenceOfTheControllerAndTheScreenManagerIsSet) {
  ASSERT_NE(game.user(), nullptr);
  const User& user = *game.user();
  // settings is held by value and cannot be null, so a positive moveDuration serves as the sign
  // that it was read.
  ExpectSet<User>(user, {
      {"player", [](const User& u) { return bool(u.player); }},
      {"UIManager", [](const User& u) { return bool(u.UIManager); }},
      {"stageManager", [](const User& u) { return bool(u.stageManager); }},
      {"userInput", [](const User& u) { return bool(u.userInput); }},
      {"fighter", [](const User& u) { return bool(u.fighter); }},
      {"settings (read)", [](const User& u) { return u.settings.moveDuration > 0; }},
  });
  // ExpectSet records a failure but does not stop the test, and the lines below follow both
  // references.
  ASSERT_TRUE(user.UIManager && user.fighter);
  EXPECT_EQ(user.player.get(), static_cast<Player*>(user.fighter.get())) << "the avatar is the player";
  EXPECT_EQ(user.UIManager.get(), game.ui());

  using M = kp::UIManager;
  ExpectSet<M>(*user.UIManager, {
      {"settingsButton", [](const M& m) { return bool(m.settingsButton); }},
      {"startMenu", [](const M& m) { return bool(m.startMenu); }},
      {"timerCanvas", [](const M& m) { return bool(m.timerCanvas); }},
      {"timer", [](const M& m) { return bool(m.timer); }},
      {"nameField", [](const M& m) { return bool(m.nameField); }},
      {"moneyText", [](const M& m) { return bool(m.moneyText); }},
      {"coinsText", [](const M& m) { return bool(m.coinsText); }},
      {"coinsIcon", [](const M& m) { return bool(m.coinsIcon); }},
      {"rubiesText", [](const M& m) { return bool(m.rubiesText); }},
      {"rubyIcon", [](const M& m) { return bool(m.rubyIcon); }},
      {"userCamera", [](const M& m) { return bool(m.userCamera); }},
      {"worldCurveController", [](const M& m) { return bool(m.worldCurveController); }},
      {"uiCamera", [](const M& m) { return bool(m.uiCamera); }},
      {"mainCamera", [](const M& m) { return bool(m.mainCamera); }},
      {"cameraBlackFade", [](const M& m) { return bool(m.cameraBlackFade); }},
      {"reviveScreen", [](const M& m) { return bool(m.reviveScreen); }},
      {"leaguesProgress", [](const M& m) { return bool(m.leaguesProgress); }},
      {"gameModule", [](const M& m) { return bool(m.gameModule); }},
      {"finishModule", [](const M& m) { return bool(m.finishModule); }},
      {"homeScreen", [](const M& m) { return bool(m.homeScreen); }},
  });
  // Two fields wired to the same object would both pass the list above.
  EXPECT_NE(user.UIManager->userCamera.get(), user.UIManager->worldCurveController.get());

  ASSERT_TRUE(user.fighter->weaponHandler);
  EXPECT_TRUE(user.fighter->rg) << "the avatar's body";
  EXPECT_TRUE(user.fighter->weaponHandler->handAnim) << "the hands";
}

TEST_F(GameSceneTest, TheCameraSitsOnTheAvatarsEyeAndDrawsTheHandsButNotTheInterface) {
  ASSERT_NE(game.user(), nullptr);
  game.RunSeconds(0.5);
  kp::UIManager* ui = game.ui();
  ASSERT_TRUE(ui && ui->mainCamera && ui->userCamera && ui->uiCamera);
  Camera& camera = *ui->mainCamera;
  Follow& follow = *ui->userCamera;
  EXPECT_EQ(follow.gameObject(), camera.gameObject());
  EXPECT_EQ(follow.rotationSmoothDamp, game.user()->settings.cameraRotationSmooth);
  // The eye is 1.6 above the avatar's position, so an avatar at height 0 needs the camera at 1.6,
  // to within 0.01.
  const Vec3 eye = game.user()->fighter->transform()->position() + Vec3{0, 1.6f, 0};
  EXPECT_LT(Vec3::Distance(camera.transform()->position(), eye), 0.01f);

  const LayerTable& layers = game.engine().layers();
  // cullingMask holds one bit per layer, so the layer number is turned into a bit first: layer 5
  // would give 32.
  const LayerMask ui_ = 1u << layers.NameToLayer("UI");
  EXPECT_EQ(camera.cullingMask & ui_, 0u);
  EXPECT_NE(ui->uiCamera->cullingMask & ui_, 0u);
  EXPECT_GT(ui->uiCamera->depth, camera.depth) << "the interface draws over the world";

  Animator* animator = hands();
  ASSERT_NE(animator, nullptr);
  // As a child of the camera the hands keep their place in the view when it turns. The layer is
  // checked as well, because a camera skips layers missing from its mask.
  EXPECT_TRUE(animator->transform()->IsChildOf(camera.transform()));
  EXPECT_NE(camera.cullingMask & (1u << animator->gameObject()->layer()), 0u);
}

TEST_F(GameSceneTest, TheFistsShowInTheLowerHalfOfTheView) {
  ASSERT_NE(hands(), nullptr);
  game.RunSeconds(0.5);
  const Camera& camera = *game.ui()->mainCamera;
  Transform* root = hands()->transform();
  for (const char* arm : {"RightArm", "LeftArm"}) {
    // Both arms have a part named Fist, so the search goes to the arm first.
    Transform* fist = root->FindDescendant(arm)->FindDescendant("Fist");
    ASSERT_NE(fist, nullptr) << arm;
    // Viewport x and y run from 0 to 1 across the view, with y 0 at the bottom. z is the distance
    // in front of the camera, and a fist nearer than the near plane would be clipped.
    const Vec3 v = camera.WorldToViewportPoint(fist->position());
    EXPECT_GT(v.z, camera.nearClipPlane) << arm;
    EXPECT_GT(v.x, 0.0f) << arm;
    EXPECT_LT(v.x, 1.0f) << arm;
    EXPECT_GT(v.y, 0.0f) << arm;
    EXPECT_LT(v.y, 0.45f) << arm;
  }
}

TEST_F(GameSceneTest, TheStartControlStartsTheAttemptAndThenATapOnTheWorldThrows) {
  Animator* animator = hands();
  ASSERT_NE(animator, nullptr);
  game.RunSeconds(1);
  EXPECT_TRUE(animator->IsInState("Idle") || animator->IsInState("Inspect")) << animator->currentState();

  ASSERT_TRUE(game.ui()->startMenu);
  Transform* start = game.ui()->startMenu->transform()->FindDescendant("StartButton");
  ASSERT_NE(start, nullptr);
  const Button* button = start->gameObject()->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  // The tap goes through the interface rather than calling RunGame, so a button that is present
  // but not bound fails here.
  game.TapUi(*button);
  EXPECT_TRUE(game.user()->gameIsRunning) << "the start control is bound to User.RunGame";

  game.RunSeconds(1);  // the start menu fades away
  // The offset is in world axes, 25 along z and 2 up, a slope of 2 / 25 = 0.08.
  const Vec2 ahead = game.ScreenPointOf(game.ui()->mainCamera->transform()->position() + Vec3{0, 2, 25});
  game.script.Tap(ahead);
  // During a blend Throw is still the next state, so both are checked. The short limit of 0.2
  // seconds ties the throw to this tap.
  EXPECT_TRUE(game.RunUntil([&] { return animator->currentState() == "Throw" || animator->nextState() == "Throw"; }, 0.2))
      << animator->currentState();
}

TEST_F(GameSceneTest, TheNameFieldStoresTheNicknameAndThePauseButtonPauses) {
  ASSERT_TRUE(game.ui() && game.ui()->nameField && game.ui()->gameModule && game.ui()->homeScreen);
  InputField& name = *game.ui()->nameField;
  name.ActivateInputField();
  name.SetText("Ann");
  name.DeactivateInputField();
  EXPECT_EQ(game.user()->nickname, "Ann");

  game.user()->RunGame();
  game.RunSeconds(1);
  std::vector<Button*> hudButtons = game.ui()->gameModule->GetComponentsInChildren<Button>();
  // Exactly one button is required before front() is used: with none the call would be invalid,
  // and with more the tap could hit another control.
  ASSERT_EQ(hudButtons.size(), 1u) << "the HUD's one control is the pause button";
  game.TapUi(*hudButtons.front());
  EXPECT_TRUE(game.ui()->homeScreen->gameObject()->activeSelf());
  EXPECT_TRUE(game.user()->gameIsPaused);
}

TEST_F(GameSceneTest, ALossDropsTheHands) {
  Animator* animator = hands();
  ASSERT_NE(animator, nullptr);
  game.RunSeconds(0.5);
  // Calling OnFail directly skips the fight that would lead to it. The hands then have half a
  // second to reach Fail, since the change shows only as frames run.
  game.user()->fighter->OnFail();
  EXPECT_TRUE(game.RunUntil([&] { return animator->IsInState("Fail"); }, 0.5)) << animator->currentState();
}

}  // namespace
}  // namespace kp
