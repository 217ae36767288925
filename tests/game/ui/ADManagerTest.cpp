/*
 * Checks the rewarded-video flow: a request is answered through a callback with yes or no, while
 * the game stands still behind an overlay with a countdown. The tests ask through the static entry
 * point, run the harness clock, and then compare the collected answers, the time scale and the
 * reported ad events. A request is answered at once when ads are off, no manager exists, nothing
 * can be shown or another video is playing; otherwise the answer comes when the video ends or is
 * skipped. The manager is reached through a static instance, which the fixture resets around each
 * test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/ui/UIFinishTestScene.h"
#include "platform/scene/Scene.h"
#include "platform/services/Reachability.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "services/ADManager.h"

namespace kp::test {
namespace {

class ADManagerTest : public ::testing::Test {
 protected:
  ADManagerTest() {
    // The static instance outlives a test, so it is emptied before the new manager is added and
    // again at the end.
    ADManager::instance.Reset();
    ads = h.Create("ADManager")->AddComponent<ADManager>();
  }
  ~ADManagerTest() override { ADManager::instance.Reset(); }

  // Every answer is appended, so the length of the list shows whether a request was answered
  // twice.
  void Ask(const std::string& placement = "revive_screen") {
    ADManager::ShowRewardedAd([this](bool r) { answers.push_back(r); }, placement);
  }
  // "result" of each ad event, as "<event>:<result>@<placement>".
  std::vector<std::string> AdEvents() const {
    std::vector<std::string> out;
    for (const auto& e : analytics.events) {
      // Both start empty in each round, so an event without one of the keys shows a gap and not
      // the previous event's value.
      std::string result, placement;
      for (const auto& p : e.parameters) {
        if (p.key == "result") result = std::get<std::string>(p.value);
        if (p.key == "placement") placement = std::get<std::string>(p.value);
      }
      out.push_back(e.name + ":" + result + "@" + placement);
    }
    return out;
  }
  CanvasGroup* overlay() {
    // Passing true includes inactive objects; the overlay must still be found after it has been
    // hidden.
    for (CanvasGroup* g : h.scene().FindObjectsOfType<CanvasGroup>(true))
      if (g->gameObject()->name() == "RewardedVideo") return g;
    return nullptr;
  }
  float timeScale() { return h.engine().time().timeScale(); }

  // The order is needed: the services are built on the engine of h, and the two references point
  // into the services.
  Harness h;
  DesktopServices desktop{h.engine()};
  DesktopReachability& reachability = desktop.reachability;
  RecordedAnalytics& analytics = desktop.analytics;
  ADManager* ads = nullptr;
  std::vector<bool> answers;
};

TEST_F(ADManagerTest, AWatchedVideoFreezesTheGameShowsACountdownAndPaysOnce) {
  // A scale other than 1 tells restoring the old value apart from simply resetting to 1.
  h.engine().time().SetTimeScale(0.5f);
  Ask();
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(ads->isADPlaying);
  EXPECT_EQ(timeScale(), 0.0f);
  ASSERT_NE(overlay(), nullptr);
  EXPECT_TRUE(overlay()->gameObject()->activeInHierarchy());
  Text* countdown = nullptr;
  for (Text* t : overlay()->GetComponentsInChildren<Text>())
    if (t->gameObject()->name() == "Countdown") countdown = t;
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(countdown->text, "3");
  // The countdown must run on unscaled time, since the scale is 0. At 1.1 seconds it shows 2, at
  // 2.1 it shows 1, and at 3.1 the video is over.
  h.RunSeconds(1.1);
  EXPECT_EQ(countdown->text, "2");
  h.engine().time().SetTimeScale(0.3f);  // a slow motion still running does not move the frozen game
  h.RunSeconds(1.0);
  EXPECT_EQ(countdown->text, "1");
  EXPECT_EQ(timeScale(), 0.0f);
  h.RunSeconds(1.0);

  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_FALSE(ads->isADPlaying);
  EXPECT_TRUE(ads->isRewardRecived);
  // The 0.3 set during the video is dropped as well.
  EXPECT_EQ(timeScale(), 0.5f);  // the scale from before the video
  EXPECT_FALSE(overlay()->gameObject()->activeInHierarchy());
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"video_ads_available:success@revive_screen",
                                                  "video_ads_started:start@revive_screen",
                                                  "video_ads_watch:watched@revive_screen"}));
  // Runs longer than a whole video to show that no second answer follows.
  h.RunSeconds(4);
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(ADManagerTest, SkippingTheVideoIsADeclineReportedAsCanceled) {
  Ask("gift");
  h.RunSeconds(1);
  Button* skip = overlay()->GetComponentInChildren<Button>();
  ASSERT_NE(skip, nullptr);
  skip->onClick.Raise();
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(timeScale(), 1.0f);
  EXPECT_EQ(AdEvents().back(), "video_ads_watch:canceled@gift");
  // Passes the moment when the skipped video would have ended; its timer must not answer again.
  h.RunSeconds(4);
  EXPECT_EQ(answers.size(), 1u);
}

// Either missing condition alone is enough for a refusal, so each row switches off just one.
struct RefusalCase {
  const char* name;
  bool online;
  bool fill;
};

TEST_F(ADManagerTest, WithoutANetworkOrAVideoTheAnswerIsNoAtOnceAndTheGameRunsOn) {
  const RefusalCase cases[] = {{"offline", false, true}, {"no fill", true, false}};
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    analytics.events.clear();
    reachability.Set(c.online ? NetworkReachability::Any : NetworkReachability::None);
    ads->fillAvailable = c.fill;
    Ask("revive");
    // No frame has run since Ask, so the answer came from within the call.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(ads->isADPlaying);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_EQ(AdEvents(), std::vector<std::string>{"video_ads_available:not_available@revive"});
  }
}

TEST_F(ADManagerTest, WithAdsSwitchedOffOrNoManagerEveryRequestIsGrantedUnreported) {
  ads->enableAds = false;
  Ask();
  EXPECT_EQ(answers, std::vector<bool>{true});
  // Destroying the manager also empties the static instance, and the static request then grants
  // the reward without one.
  h.scene().DestroyImmediate(ads->gameObject());
  EXPECT_FALSE(ADManager::instance);
  Ask();
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(ADManagerTest, ASecondRequestWhileAVideoPlaysIsRefusedAndTheFirstStillAnswers) {
  Ask("revive_screen");
  std::optional<bool> second;
  ADManager::ShowRewardedAd([&](bool r) { second = r; }, "shop");
  // Refused inside the call, while the first video goes on with its own callback and placement.
  EXPECT_EQ(second, false);
  h.RunSeconds(3.1);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(ads->RunnedADPlacment, "revive_screen");
}

TEST_F(ADManagerTest, TheManagerOutlivesSceneLoadsAndALaterCopyRemovesItself) {
  // The new scene brings its own manager, while the first one is carried over from the old scene.
  h.engine().ReplaceScene("Game", 1, [](Scene& s) { s.CreateObject("ADManager")->AddComponent<ADManager>(); });
  // The copy is given a frame to remove itself before the managers are counted.
  h.Step();
  EXPECT_EQ(ADManager::instance.get(), ads);
  EXPECT_EQ(h.scene().FindObjectsOfType<ADManager>().size(), 1u);
  Ask();
  EXPECT_TRUE(ads->isADPlaying);
}

}  // namespace
}  // namespace kp::test
