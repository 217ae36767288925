/*
 * Loads the real Finish and Revive templates from the source tree's assets and checks their
 * references, their starting state and the wiring of their buttons. The fixture builds a headless
 * engine, registers the game's components, adds the asset system and places both templates under
 * one canvas, so a template that no longer matches its component fails here. A last test, skipped
 * unless an environment variable names a folder, renders the screens to images for viewing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "onboarding/GameComponents.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFactory.h"
#include "platform/window/Window.h"
#include "services/ADManager.h"
#include "ui/UIFinish.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIReviveScreen.h"

namespace kp::test {
namespace {

// The two end-screen templates placed on a canvas of their own, as the game
// scene places them on the screens' canvas.
class UIFinishLayoutTest : public ::testing::Test {
 protected:
  // The order matters: the layer table and the component types are loaded before the asset system
  // is used, and the canvas exists before the templates are placed under it. The ad manager is
  // reset first so that one left by another test cannot answer the video request.
  UIFinishLayoutTest() {
    ADManager::instance.Reset();
    const std::filesystem::path root = std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets";
    auto layers = LoadLayerTable(root / "settings/layers.json", h.engine().layers());
    EXPECT_TRUE(layers.ok());
    RegisterGameComponents(registry);
    assets = std::make_unique<Assets>(registry, h.engine().layers(), root);
    h.engine().AddSystem(assets.get());
    canvas = UiFactory::CreateCanvas(h.scene(), "Canvas");
    finish = Place("templates/ui/Finish")->GetComponent<UIFinish>();
    revive = Place("templates/ui/Revive")->GetComponent<UIReviveScreen>();
  }
  // The engine holds a plain pointer to the asset system, so it is taken out before the members
  // are destroyed.
  ~UIFinishLayoutTest() override { h.engine().RemoveSystem(assets.get()); }

  // Puts one template under the canvas. A failed load is recorded with its error text and gives
  // null.
  SceneObject* Place(const char* path) {
    auto made = assets->Instantiate(h.scene(), path, canvas->transform());
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value() : nullptr;
  }

  // Declared before the harness so that messages logged while the engine and the templates are set
  // up are counted too.
  LogCapture log{LogCapture::Console::Keep};
  Harness h;
  TypeRegistry registry;
  // Built from the registry and the engine's layers, and declared after both so that it is
  // destroyed before them.
  std::unique_ptr<Assets> assets;
  Canvas* canvas = nullptr;
  UIFinish* finish = nullptr;
  UIReviveScreen* revive = nullptr;
};

TEST_F(UIFinishLayoutTest, EveryReferenceOfBothScreensIsSetAndTheyStartHidden) {
  // Loading alone must log nothing: an unknown component or a broken reference could otherwise
  // pass unseen.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  ASSERT_NE(finish, nullptr);
  ASSERT_NE(revive, nullptr);
  EXPECT_FALSE(finish->gameObject()->activeSelf());
  EXPECT_FALSE(revive->gameObject()->activeSelf());

  // Compares identity, not just presence: the field must point at the screen's own group, not at
  // another one in the template.
  EXPECT_EQ(finish->canvas.get(), finish->GetComponent<CanvasGroup>());
  EXPECT_TRUE(finish->skinProgress && finish->killsGroup && finish->killsText && finish->moneysGroup &&
              finish->moneysText && finish->winScreen && finish->failScreen && finish->levelComplete);
  ASSERT_TRUE(finish->winButton && finish->loseButton);
  EXPECT_NE(finish->winButton->GetComponent<CanvasGroup>(), nullptr);  // WinNext and FailNext fade them
  EXPECT_NE(finish->loseButton->GetComponent<CanvasGroup>(), nullptr);
  EXPECT_FALSE(finish->winScreen->activeSelf());
  EXPECT_FALSE(finish->failScreen->activeSelf());

  EXPECT_EQ(revive->group.get(), revive->GetComponent<CanvasGroup>());
  EXPECT_TRUE(revive->blackout && revive->header);
  ASSERT_TRUE(revive->counterProgressLine && revive->counterProgressCenter);
  // Both settings are needed for a fill amount to appear as a sweep around the centre.
  for (Image* ring : {revive->counterProgressLine.get(), revive->counterProgressCenter.get()}) {
    EXPECT_EQ(ring->type, Image::Type::Filled);
    EXPECT_EQ(ring->fillMethod, Image::FillMethod::Radial360);
  }
  ASSERT_TRUE(revive->noThanks && revive->noThanksButton());
  ASSERT_TRUE(revive->reviveButton);
  EXPECT_FALSE(revive->reviveButton->playOnAwake);  // the offer starts it after the button's pop-in
  EXPECT_TRUE(revive->reviveButton->flare && revive->reviveButton->flash);
  EXPECT_EQ(revive->reviveButton->button.get(), revive->reviveButton->GetComponent<Button>());
}

TEST_F(UIFinishLayoutTest, TheControlsCallTheirScreens) {
  // No ad manager: a requested video is granted at once.
  revive->ShowReviveScreen();
  h.Step();
  revive->reviveButton->button->onClick.Raise();
  EXPECT_EQ(revive->revivesCount, 1);

  finish->FailMenu(true);
  finish->loseButton->onClick.Raise();
  EXPECT_FALSE(finish->canvas->interactable);

  // The screen is offered a second time in the same test, so the success left by the first offer
  // is cleared.
  revive->reviveSucceed = false;
  revive->ShowReviveScreen();
  h.RunSeconds(3.5);
  revive->noThanksButton()->onClick.Raise();
  h.RunSeconds(0.5);
  EXPECT_FALSE(revive->gameObject()->activeSelf());
}

// Renders both layouts to PNG files in $KNIFEPATH_UI_SHOTS (a look at the
// layouts, not a check): KNIFEPATH_UI_SHOTS=/tmp/shots knifepath_game_ui_tests
// --gtest_filter=UIFinishLayoutTest.*
TEST_F(UIFinishLayoutTest, Screenshots) {
  const char* dir = std::getenv("KNIFEPATH_UI_SHOTS");
  // An ordinary test run stops here and needs neither a window nor a graphics context.
  if (!dir) GTEST_SKIP() << "set KNIFEPATH_UI_SHOTS to a folder to render the layouts";
  WindowOptions options;
  options.headless = true;
  std::string why;
  std::unique_ptr<Window> window = Window::Open(options, why);
  ASSERT_TRUE(window) << why;
  // A local of this test, handed to the engine by pointer below, so it has to be removed before
  // the test returns.
  RenderSystem render(h.engine());
  ASSERT_TRUE(render.InitializeGl(&Window::GetProcAddress));
  render.SetScreenSize(540, 960);
  h.engine().AddSystem(&render);
  // A failed ASSERT inside the lambda leaves only the lambda, so the later pictures are still
  // attempted.
  auto shot = [&](const std::string& name) {
    Texture frame(1, 1);
    ASSERT_TRUE(render.ReadFrame(frame));
    EXPECT_TRUE(frame.SavePng(std::filesystem::path(dir) / (name + ".png")));
  };

  // No stage is played in this fixture, so the figures on the screen are filled in by hand.
  finish->killsText->text = "x12";
  finish->FinishMenu();
  finish->skinProgress->SetActive(true);  // the bar as it shows once skins can be earned
  h.RunSeconds(2.5);
  // Written after the timed part of the screen has run, with one more step before the picture is
  // taken.
  finish->moneysText->text = "+60";
  h.Step();
  shot("finish_win");

  finish->winScreen->SetActive(false);
  finish->FailMenu(false);
  h.RunSeconds(1);
  shot("finish_fail");

  finish->gameObject()->SetActive(false);
  revive->ShowReviveScreen();
  h.RunSeconds(2.0);
  shot("revive_2s");
  // Adds to the 2.0 s already run, so this picture is taken 4.3 s into the offer.
  h.RunSeconds(2.3);
  shot("revive_4s");

  // From here on an ad manager exists, so the request opens a video to picture instead of being
  // granted at once. The result is ignored.
  ADManager* ads = h.Create("ADManager")->AddComponent<ADManager>();
  ADManager::ShowRewardedAd([](bool) {}, "revive_screen");
  h.RunSeconds(0.5);
  shot("rewarded_video");
  ads->CloseVideo(false);

  // The engine lets go of the renderer first, then the device is shut down while the window,
  // declared earlier and so destroyed later, still exists.
  h.engine().RemoveSystem(&render);
  render.ShutdownDevice();
}

}  // namespace
}  // namespace kp::test
