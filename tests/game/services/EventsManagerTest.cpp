/*
 * Checks how EventsManager turns each typed send call into a named event with ordered parameters,
 * a log line and, for level events, an immediate flush. A recording service stands behind the
 * manager and keeps events and flushes in one list, so the tests can compare content and order
 * together. The fixture joins that recorder, a switchable reachability and a log capture; tests
 * that send several times clear the records in between or index into them. The remaining tests
 * call the static normalising, formatting and naming functions directly, without a fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/log/LogCapture.h"
#include "services/DesktopReachability.h"
#include "services/EventsManager.h"

namespace kp {
namespace {

// What reached the service, in order.
class RecordingAnalytics final : public Analytics {
 public:
  // Events and flushes share this type so that one vector shows their relative order.
  struct Call {
    std::string event;  // empty for a flush
    AnalyticsParameters parameters;
  };
  // The name arrives as a view and is copied, so the record does not depend on the caller's
  // buffer.
  void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) override {
    calls.push_back({std::string(name), parameters});
  }
  void Flush() override { calls.push_back({}); }
  std::vector<Call> calls;
};

// Keys are compared apart from the values, so a wrong order or a missing key shows up as a
// readable list difference.
std::vector<std::string> Keys(const AnalyticsParameters& parameters) {
  std::vector<std::string> keys;
  for (const auto& p : parameters) keys.push_back(p.key);
  return keys;
}

// Returns a reference into the given parameters, which must outlive it. A missing key records a
// failure without stopping the test, and the static placeholder gives the reference something
// valid to bind to.
const AnalyticsValue& ValueOf(const AnalyticsParameters& parameters, std::string_view key) {
  for (const auto& p : parameters)
    if (p.key == key) return p.value;
  static const AnalyticsValue none = std::string("<missing>");
  ADD_FAILURE() << "no parameter " << key;
  return none;
}

class EventsManagerTest : public ::testing::Test {
 protected:
  // The one event of the last send, and whether a flush followed it.
  const RecordingAnalytics::Call& Only(bool flushed) {
    // A flushed send leaves two records, the event and then the flush; any other send leaves one.
    // Earlier sends must be cleared first or the count is wrong.
    EXPECT_EQ(analytics.calls.size(), flushed ? 2u : 1u);
    // The size is tested again because EXPECT_EQ carries on after a failure, and calls[1] must not
    // be read when it is not there.
    if (flushed && analytics.calls.size() == 2) {
      EXPECT_TRUE(analytics.calls[1].event.empty());
    }
    // The reference points into the vector, so it holds only until the next send or clear.
    return analytics.calls.front();
  }

  // The manager is built from the two services above it, so they must be declared first.
  RecordingAnalytics analytics;
  DesktopReachability reachability;
  EventsManager events{analytics, reachability};
  LogCapture log{LogCapture::Console::Silence};
};

TEST_F(EventsManagerTest, LevelStartSendsItsParametersInOrderAndThenSendsNow) {
  // The arguments are given in the same order in which the parameters are expected to be sent.
  events.SendEvent_LevelStart(7, "stage_7_city", 12, "default", 1, false, "normal", "classic");
  const auto& call = Only(true);
  EXPECT_EQ(call.event, "level_start");
  EXPECT_EQ(Keys(call.parameters), (std::vector<std::string>{"level_number", "level_name", "level_count", "level_diff",
                                                              "level_loop", "level_random", "level_type",
                                                              "game_mode"}));
  // Values are variants, and two variants are equal only if they hold the same alternative. The
  // spelled-out std::int32_t and std::string therefore check the type sent as well as the value.
  const AnalyticsParameters expected = {
      {"level_number", std::int32_t{7}}, {"level_name", std::string("stage_7_city")},
      {"level_count", std::int32_t{12}}, {"level_diff", std::string("default")},
      {"level_loop", std::int32_t{1}},   {"level_random", false},
      {"level_type", std::string("normal")}, {"game_mode", std::string("classic")}};
  // Stops here on a size mismatch, so the loop cannot index past the shorter list.
  ASSERT_EQ(call.parameters.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(call.parameters[i].value, expected[i].value) << i;
}

TEST_F(EventsManagerTest, LevelFinishAppendsResultTimeProgressContinueAndRoundsHalvesToEven) {
  struct Case {
    float time;
    float progress;
    std::int32_t sentTime;
    std::int32_t sentProgress;
  };
  // Exact halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14, 2.5 gives 2 and 87.5
  // gives 88. Rounding halves up would give 13 and 3 for the first and third. The other values
  // round to the nearest whole number, such as 50.49 to 50.
  const Case cases[] = {
      {12.6f, 100.0f, 13, 100}, {12.5f, 12.5f, 12, 12}, {13.5f, 87.5f, 14, 88},
      {0.4f, 0.0f, 0, 0},       {2.5f, 50.49f, 2, 50},  {99.5f, 66.6667f, 100, 67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    analytics.calls.clear();
    // The call takes progress before time, but the event carries time before progress. Both are
    // floats, so swapping them would compile without complaint.
    events.SendEvent_LevelFinish(20, "stage_20_moon", 31, "default", 1, true, "boss", "lose", c.progress, c.time, 1,
                                 "classic");
    const auto& call = Only(true);
    EXPECT_EQ(call.event, "level_finish");
    EXPECT_EQ(Keys(call.parameters),
              (std::vector<std::string>{"level_number", "level_name", "level_count", "level_diff", "level_loop",
                                        "level_random", "level_type", "game_mode", "result", "time", "progress",
                                        "continue"}));
    // Time and progress go in as floats and must come out as 32-bit integers, or the variants
    // would not be equal.
    EXPECT_EQ(ValueOf(call.parameters, "time"), AnalyticsValue(c.sentTime));
    EXPECT_EQ(ValueOf(call.parameters, "progress"), AnalyticsValue(c.sentProgress));
    EXPECT_EQ(ValueOf(call.parameters, "continue"), AnalyticsValue(std::int32_t{1}));
    EXPECT_EQ(ValueOf(call.parameters, "result"), AnalyticsValue(std::string("lose")));
    EXPECT_EQ(ValueOf(call.parameters, "level_random"), AnalyticsValue(true));
  }
}

TEST_F(EventsManagerTest, AdEventsAreNamedAfterTheirTypeAndCarryTheConnection) {
  events.SendEvent_ads(SendEventType::video_ads_started, SendEventADType::rewarded, "shop", "start");
  {
    // The inner scope ends this reference before the clear below makes it invalid.
    const auto& call = Only(false);
    EXPECT_EQ(call.event, "video_ads_started");
    const AnalyticsParameters expected = {{"ad_type", std::string("rewarded")},
                                          {"placement", std::string("shop")},
                                          {"result", std::string("start")},
                                          {"connection", true}};
    ASSERT_EQ(Keys(call.parameters), Keys(expected));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(call.parameters[i].value, expected[i].value) << i;
  }
  analytics.calls.clear();
  // The same manager must notice the change, so the connection has to be looked up at each send
  // and not remembered from construction.
  reachability.Set(NetworkReachability::None);
  events.SendEvent_ads(SendEventType::video_ads_available, SendEventADType::rewarded, "Revive", "not_available");
  const auto& call = Only(false);
  EXPECT_EQ(call.event, "video_ads_available");
  EXPECT_EQ(ValueOf(call.parameters, "connection"), AnalyticsValue(false));
  // The placement went in as "Revive"; text values are lower-cased on the way.
  EXPECT_EQ(ValueOf(call.parameters, "placement"), AnalyticsValue(std::string("revive")));
}

TEST_F(EventsManagerTest, TheOtherEventsHaveTheirNamesKeysAndOrder) {
  // The title in the log line is separate from the event's name, for example "gift event" against
  // "gift_opened", so each row states both.
  struct Case {
    const char* name;
    std::function<void(EventsManager&)> send;
    const char* event;
    std::vector<std::string> keys;
    const char* logName;
  };
  const Case cases[] = {
      {"skin", [](EventsManager& e) { e.SendEvent_unlockSkin("weapon_skin", "Gold", "Epic", "random_ads"); },
       "skin_unlock", {"skin_type", "skin_name", "skin_rarity", "unlock_type"}, "unlock skin event"},
      {"gift", [](EventsManager& e) { e.SendEvent_gift("chest", "coins", 4); }, "gift_opened",
       {"gift_type", "reward", "level"}, "gift event"},
      {"upgrade", [](EventsManager& e) { e.SendEvent_unlockUpgrade("speed", 2, "coins"); }, "upgrade_unlock",
       {"upgrade_name", "upgrade_level", "unlock_type"}, "Unlock upgrade event"},
      {"rate us", [](EventsManager& e) { e.SendEvent_rateUs("new_version", 5); }, "rate_us",
       {"show_reason", "rate_result"}, "Rate us event"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    analytics.calls.clear();
    log.Clear();
    c.send(events);
    const auto& call = Only(false);
    EXPECT_EQ(call.event, c.event);
    EXPECT_EQ(Keys(call.parameters), c.keys);
    EXPECT_EQ(log.Count(LogLevel::Info, {"Event Sended: ", c.logName, " = {"}), 1u);
  }
  // Records are cleared at the start of a round, not at its end, so the last row's event is still
  // here.
  EXPECT_EQ(ValueOf(analytics.calls.front().parameters, "rate_result"), AnalyticsValue(std::int32_t{5}));
}

TEST_F(EventsManagerTest, GiftAndUpgradeWriteTheirOwnLineFirst) {
  events.SendEvent_gift("Big Chest", "Coins", 3);
  events.SendEvent_unlockUpgrade("Knife Speed", 2, "coins");
  const auto lines = log.Lines();
  // Two lines per call: first a short one with the text as the caller wrote it, then the general
  // one built from the parameters.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "Events sended:giftOpened & Big Chest & Coins");
  // rfind with position 0 can match only at the start, so a result of 0 means the line begins with
  // this text.
  EXPECT_EQ(lines[1].text.rfind("Event Sended: gift event = {", 0), 0u);
  EXPECT_EQ(lines[2].text, "Events sended:unlockSkin & Knife Speed & 2 & coins");
  EXPECT_EQ(lines[3].text.rfind("Event Sended: Unlock upgrade event = {", 0), 0u);
}

TEST_F(EventsManagerTest, TextIsLowerCasedWithUnderscoresBeforeItIsLoggedAndSent) {
  events.SendEvent_unlockSkin("weapon_skin", "Golden Dragon Blade", "VIP Items", "level passed");
  const auto& call = Only(false);
  EXPECT_EQ(ValueOf(call.parameters, "skin_name"), AnalyticsValue(std::string("golden_dragon_blade")));
  EXPECT_EQ(ValueOf(call.parameters, "skin_rarity"), AnalyticsValue(std::string("vip_items")));
  EXPECT_EQ(ValueOf(call.parameters, "unlock_type"), AnalyticsValue(std::string("level_passed")));
  EXPECT_EQ(log.Count(LogLevel::Info, {"skin_name: golden_dragon_blade</color>"}), 1u);
  // The original spelling must not reach the log at all, which shows that normalising comes before
  // logging.
  EXPECT_EQ(log.Count(LogLevel::Info, {"Golden"}), 0u);

  // A capital inside a word is only lower-cased; no underscore is put in front of it. Two events
  // are recorded by now, so the second is read from the back and Only() is not used.
  events.SendEvent_unlockSkin("weapon_skin", "x", "y", "levelPassed_ads");
  EXPECT_EQ(ValueOf(analytics.calls.back().parameters, "unlock_type"), AnalyticsValue(std::string("levelpassed_ads")));
}

TEST(EventsManagerNormalisation, ChangesOnlyTextValuesAndNeverKeys) {
  // Each space becomes one underscore, with no trimming or merging: the leading one, the two in
  // the middle and the trailing one all survive in "_two__spaces_". The key keeps its spaces and
  // capitals.
  const AnalyticsParameters in = {{"Key With Space", std::string(" Two  Spaces ")},
                                  {"n", std::int32_t{-3}},
                                  {"f", 1.5f},
                                  {"b", true},
                                  {"utf", std::string("Épée Ünd")},
                                  {"empty", std::string()}};
  const AnalyticsParameters out = EventsManager::RemoveSpaceAndUppers(in);
  ASSERT_EQ(Keys(out), Keys(in));
  EXPECT_EQ(out[0].value, AnalyticsValue(std::string("_two__spaces_")));
  EXPECT_EQ(out[1].value, in[1].value);
  EXPECT_EQ(out[2].value, in[2].value);
  EXPECT_EQ(out[3].value, in[3].value);
  // Only ASCII letters change case; other bytes pass through.
  EXPECT_EQ(out[4].value, AnalyticsValue(std::string("Épée_Ünd")));
  EXPECT_EQ(out[5].value, AnalyticsValue(std::string()));
}

TEST(EventsManagerLogLine, ListsEveryParameterInOrder) {
  const AnalyticsParameters parameters = {{"ad_type", std::string("rewarded")},
                                          {"placement", std::string("shop")},
                                          {"connection", false},
                                          {"level", std::int32_t{12}},
                                          {"share", 0.25f},
                                          {"name", std::string()}};
  // Every entry is followed by " , ", the last one too, and an empty text leaves nothing after the
  // colon. Booleans are written with a capital, as "False".
  EXPECT_EQ(EventsManager::DebugEventParametrs("video_ads_started", parameters),
            "Event Sended: video_ads_started = {"
            " [<color=yellow>ad_type: rewarded</color>] , "
            " [<color=yellow>placement: shop</color>] , "
            " [<color=yellow>connection: False</color>] , "
            " [<color=yellow>level: 12</color>] , "
            " [<color=yellow>share: 0.25</color>] , "
            " [<color=yellow>name: </color>] , "
            "}");
  // The name is printed as given, with its space and capitals, and no parameters leave a bare pair
  // of braces.
  EXPECT_EQ(EventsManager::DebugEventParametrs("Level Start", {}), "Event Sended: Level Start = {}");
}

TEST_F(EventsManagerTest, TheSentLineIsWrittenAtInformationLevel) {
  events.SendEvent_ads(SendEventType::video_ads_started, SendEventADType::rewarded, "shop", "start");
  EXPECT_EQ(log.Count(LogLevel::Info, {"Event Sended: video_ads_started = {",
                                       " [<color=yellow>placement: shop</color>] , ",
                                       " [<color=yellow>connection: True</color>] , "}),
            1u);
  log.Clear();
  events.SendEvent_LevelStart(1, "stage_1_classic", 1, "default", 1, false, "normal", "classic");
  const auto lines = log.Lines();
  // A level start also flushes, but the flush adds no line of its own.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  // The log titles this event "Level Start" although it is sent as "level_start". The double space
  // between entries is the end of one separator followed by the start of the next entry.
  EXPECT_EQ(lines[0].text,
            "Event Sended: Level Start = { [<color=yellow>level_number: 1</color>] ,  "
            "[<color=yellow>level_name: stage_1_classic</color>] ,  [<color=yellow>level_count: 1</color>] ,  "
            "[<color=yellow>level_diff: default</color>] ,  [<color=yellow>level_loop: 1</color>] ,  "
            "[<color=yellow>level_random: False</color>] ,  [<color=yellow>level_type: normal</color>] ,  "
            "[<color=yellow>game_mode: classic</color>] , }");
}

TEST(SendEventNames, AreTheMembersNames) {
  EXPECT_EQ(SendEventTypeName(SendEventType::video_ads_available), "video_ads_available");
  EXPECT_EQ(SendEventTypeName(SendEventType::video_ads_watch), "video_ads_watch");
  EXPECT_EQ(SendEventTypeName(SendEventType::skin_unlock), "skin_unlock");
  // No member has the value 3, and such a value is written as its number.
  EXPECT_EQ(SendEventTypeName(static_cast<SendEventType>(3)), "3");
  // The numeric values are fixed as well as the names, so inserting a member without an explicit
  // value could break this.
  EXPECT_EQ(static_cast<int>(SendEventType::level_finish), 6);
  EXPECT_EQ(SendEventADTypeName(SendEventADType::rewarded), "rewarded");
  EXPECT_EQ(static_cast<int>(SendEventADType::rewarded), 1);
}

}  // namespace
}  // namespace kp
