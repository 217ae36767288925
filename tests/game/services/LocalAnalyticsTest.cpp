/*
 * Checks the analytics service that buffers events and appends them to a file as one JSON object
 * per line. Events pass from ReportEvent into the buffer and reach the file on Flush, when the
 * buffer reaches its limit, or when the object is destroyed; a failed flush keeps them for the
 * next attempt. Each test works in its own temporary directory and reads the file back, either
 * byte for byte or parsed. The last test puts EventsManager in front to show which events arrive
 * at once and which wait.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log/LogCapture.h"
#include "services/DesktopReachability.h"
#include "services/EventsManager.h"
#include "services/LocalAnalytics.h"

namespace kp {
namespace {

using Json = nlohmann::ordered_json;

class LocalAnalyticsTest : public ::testing::Test {
 protected:
  LocalAnalyticsTest() {
    // The process id and the test's name together keep parallel runs apart. Process ids are
    // reused, so anything left under the same name is removed first.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("knifepath_analytics_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Only the path is set; the file is not created, so the tests can check when it first appears.
    file = dir / "analytics.jsonl";
  }
  ~LocalAnalyticsTest() override {
    // The overload with an error code is used because an exception must not leave a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Opened as binary so the comparison sees the exact bytes. A file that does not exist reads as
  // an empty string.
  std::string Content() const {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // A last line without a newline is returned too, so a torn line can be inspected.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(Content());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Replaces the whole content. The temporary stream closes at the end of the statement, so the
  // text is in the file before the next line runs.
  void WriteRaw(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }

  std::filesystem::path dir;
  std::filesystem::path file;
};

// Json is the ordered variant, so this gives the order in the text. The default nlohmann::json
// sorts its keys and would hide a wrong order.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(LocalAnalyticsTest, EventsWaitForAFlushAndThenBecomeOneJsonLineEachInOrder) {
  LocalAnalytics analytics(file);
  analytics.ReportEvent("skin_unlock", {{"skin_type", std::string("weapon_skin")}, {"skin_name", std::string("gold")}});
  analytics.ReportEvent("rate_us", {{"show_reason", std::string("new_version")}, {"rate_result", std::int32_t{4}}});
  // Neither construction nor buffering creates the file.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(analytics.BufferedCount(), 2u);

  analytics.Flush();
  EXPECT_EQ(analytics.BufferedCount(), 0u);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // The text is compared literally, so the space after each colon and comma is part of the format.
  EXPECT_EQ(lines[0], R"({"event": "skin_unlock", "params": {"skin_type": "weapon_skin", "skin_name": "gold"}})");
  EXPECT_EQ(lines[1], R"({"event": "rate_us", "params": {"show_reason": "new_version", "rate_result": 4}})");
  EXPECT_EQ(Content().back(), '\n');

  analytics.Flush();  // nothing new: nothing written
  EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(LocalAnalyticsTest, ALineKeepsParameterOrderAndEveryValueType) {
  const AnalyticsParameters parameters = {{"z_last_alphabetically", std::int32_t{-7}},
                                          {"a", 0.1f},
                                          {"flag", true},
                                          {"text", std::string("say \"hi\"\nback\\slash")},
                                          {"whole", 2.0f},
                                          {"nan", std::numeric_limits<float>::quiet_NaN()},
                                          {"big", 1e20f}};
  const std::string line = LocalAnalytics::EventLine("level_finish", parameters);
  // The line break inside the text value must be escaped, since a raw one would split the event
  // over two lines.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const Json json = Json::parse(line);
  EXPECT_EQ(Keys(json), (std::vector<std::string>{"event", "params"}));
  EXPECT_EQ(json["event"], "level_finish");
  const Json& params = json["params"];
  EXPECT_EQ(Keys(params), (std::vector<std::string>{"z_last_alphabetically", "a", "flag", "text", "whole", "nan", "big"}));
  EXPECT_EQ(params["z_last_alphabetically"], -7);
  EXPECT_EQ(params["a"].get<float>(), 0.1f);
  EXPECT_EQ(params["flag"], true);
  EXPECT_EQ(params["text"], "say \"hi\"\nback\\slash");
  EXPECT_EQ(params["whole"].get<float>(), 2.0f);
  // JSON has no NaN, so null takes its place and the line stays valid.
  EXPECT_TRUE(params["nan"].is_null());
  EXPECT_EQ(params["big"].get<float>(), 1e20f);
  // The float is written in its short form. Widened to double first, 0.1f would print as
  // 0.10000000149011612.
  EXPECT_NE(line.find("\"a\": 0.1,"), std::string::npos) << line;
}

TEST_F(LocalAnalyticsTest, TextThatIsNotUtf8StillGivesAValidLine) {
  // The bytes ff and fe never occur in UTF-8. What replaces them is left open; only the parse and
  // the readable rest are checked. The space after \xfe also ends the escape, since the "e" of
  // "end" would count as another hex digit.
  const std::string line = LocalAnalytics::EventLine("e", {{"name", std::string("bad\xff\xfe end")}});
  const Json json = Json::parse(line);
  EXPECT_NE(json["params"]["name"].get<std::string>().find(" end"), std::string::npos);
}

TEST_F(LocalAnalyticsTest, EarlierLinesAreKeptByteForByte) {
  const std::string earlier = "{\"event\": \"old\", \"params\": {}}\n";
  WriteRaw(earlier);
  {
    // Two flushes from one object must both append; the second may not rewrite the first.
    LocalAnalytics analytics(file);
    analytics.ReportEvent("new", {});
    analytics.Flush();
    analytics.ReportEvent("newer", {});
    analytics.Flush();
  }
  {
    // There is no Flush here: the end of the scope writes the event.
    LocalAnalytics nextRun(file);
    nextRun.ReportEvent("next_run", {});
  }
  EXPECT_EQ(Content(), earlier + "{\"event\": \"new\", \"params\": {}}\n{\"event\": \"newer\", \"params\": {}}\n"
                                 "{\"event\": \"next_run\", \"params\": {}}\n");
}

TEST_F(LocalAnalyticsTest, ALineCutShortByACrashDoesNotSwallowTheNextOne) {
  // The file ends in the middle of an object with no newline. Appending directly would join the
  // new event to that fragment and lose both.
  const std::string cut = "{\"event\": \"whole\", \"params\": {}}\n{\"event\": \"cu";
  WriteRaw(cut);
  LocalAnalytics analytics(file);
  analytics.ReportEvent("after", {{"n", std::int32_t{1}}});
  analytics.Flush();
  // A newline is put in first, so the damage stays on the one broken line.
  EXPECT_EQ(Content(), cut + "\n{\"event\": \"after\", \"params\": {\"n\": 1}}\n");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(Json::accept(lines[0]));
  EXPECT_FALSE(Json::accept(lines[1]));
  EXPECT_TRUE(Json::accept(lines[2]));
}

TEST_F(LocalAnalyticsTest, ItFlushesOnItsOwnOnceEnoughAreWaitingAndWhenDestroyed) {
  {
    // With a limit of 3, the third event triggers the write and the fourth starts a new buffer
    // that waits for the destructor.
    LocalAnalytics analytics(file, 3);
    analytics.ReportEvent("a", {});
    analytics.ReportEvent("b", {});
    EXPECT_FALSE(std::filesystem::exists(file));
    analytics.ReportEvent("c", {});
    EXPECT_EQ(Lines().size(), 3u);
    analytics.ReportEvent("d", {});
    EXPECT_EQ(Lines().size(), 3u);
  }
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(Json::parse(lines[3])["event"], "d");
}

TEST_F(LocalAnalyticsTest, AFailedFlushKeepsItsEventsAndWarnsOnce) {
  // The parent directory does not exist, so opening the file fails until the test creates it
  // below.
  const std::filesystem::path missing = dir / "not_yet" / "analytics.jsonl";
  LogCapture log(LogCapture::Console::Silence);
  LocalAnalytics analytics(missing);
  analytics.ReportEvent("first", {});
  analytics.Flush();
  analytics.ReportEvent("second", {});
  analytics.Flush();
  // Both failed attempts keep their events, but the warning comes only for the first, so a lasting
  // problem does not fill the log.
  EXPECT_EQ(analytics.BufferedCount(), 2u);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"analytics", missing.string()}), 1u);

  std::filesystem::create_directories(missing.parent_path());
  analytics.Flush();
  EXPECT_EQ(analytics.BufferedCount(), 0u);
  std::ifstream in(missing);
  std::string a, b, rest;
  std::getline(in, a);
  std::getline(in, b);
  EXPECT_EQ(Json::parse(a)["event"], "first");
  EXPECT_EQ(Json::parse(b)["event"], "second");
  // Exactly two lines: the retries must not have written an event twice.
  EXPECT_FALSE(std::getline(in, rest));
}

TEST_F(LocalAnalyticsTest, LevelEventsReachTheFileAtOnceWithTheirParameters) {
  DesktopReachability reachability;
  LocalAnalytics analytics(file);
  EventsManager events(analytics, reachability);
  LogCapture log(LogCapture::Console::Silence);

  events.SendEvent_LevelStart(3, "stage_3_classic", 3, "default", 1, false, "normal", "classic");
  // No Flush is called in this test; the level events cause it themselves.
  ASSERT_EQ(Lines().size(), 1u);
  events.SendEvent_ads(SendEventType::video_ads_watch, SendEventADType::rewarded, "revive", "watched");
  EXPECT_EQ(Lines().size(), 1u);  // ad events wait for the next flush
  // This flush writes the waiting ad event as well, ahead of the level's own, so the file keeps
  // the order of sending.
  events.SendEvent_LevelFinish(3, "stage_3_classic", 3, "default", 1, false, "normal", "win", 100, 12.6f, 0,
                               "classic");
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            R"({"event": "level_start", "params": {"level_number": 3, "level_name": "stage_3_classic", )"
            R"("level_count": 3, "level_diff": "default", "level_loop": 1, "level_random": false, )"
            R"("level_type": "normal", "game_mode": "classic"}})");
  EXPECT_EQ(lines[1],
            R"({"event": "video_ads_watch", "params": {"ad_type": "rewarded", "placement": "revive", )"
            R"("result": "watched", "connection": true}})");
  // 12.6 seconds is written as 13.
  EXPECT_EQ(lines[2],
            R"({"event": "level_finish", "params": {"level_number": 3, "level_name": "stage_3_classic", )"
            R"("level_count": 3, "level_diff": "default", "level_loop": 1, "level_random": false, )"
            R"("level_type": "normal", "game_mode": "classic", "result": "win", "time": 13, "progress": 100, )"
            R"("continue": 0}})");
}

}  // namespace
}  // namespace kp
