/*
 * Checks that log lines reach the console, the open file and every live capture with the right
 * level and text, and that lines below the set level are never formatted. The log is global state,
 * so the fixture closes the file and restores the Info level after each test. LogCapture serves as
 * the probe: a test logs, then asks it for the lines or for a count by level and text fragments. A
 * file is read back only after the log has closed it.
 */
#include "platform/log/Log.h"
#include "platform/log/LogCapture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kp {
namespace {

// Logged while static objects are constructed, before main and before anything
// could have set the log up.
const bool kLoggedDuringStaticInit = [] {
  // Runs while this constant is initialised, so the log has to work without any earlier setup
  // call.
  LogInfo("logged during static initialisation {}", 1);
  return true;
}();

// Counts how often the log formats it, to see that dropped lines cost no formatting.
struct Probe {
  // A pointer, so that copies of the probe made on the way to the formatter still share one
  // counter.
  int* formatted;
};

}  // namespace
}  // namespace kp

// Has to stand outside kp, since a template can be specialised only in a namespace that encloses
// it, and before the first line that formats a Probe. The base class supplies the parsing of the
// format string.
template <>
struct fmt::formatter<kp::Probe> : fmt::formatter<int> {
  auto format(const kp::Probe& probe, fmt::format_context& context) const {
    // Prints the new count, so the first probe formatted appears as "1".
    ++*probe.formatted;
    return fmt::formatter<int>::format(*probe.formatted, context);
  }
};

namespace kp {
namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("knifepath-log-tests-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // Closed before the folder is deleted, and so that the next test does not go on writing to
    // this file.
    Log::CloseFile();
    Log::SetLevel(LogLevel::Info);
    std::filesystem::remove_all(dir_);
  }

  // Gives an empty string when the file cannot be opened. A check that some text is absent would
  // then pass, so pair it with one for text that is present.
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
};

// The flag is true as soon as the initialiser has returned; the real check is that the program got
// as far as main.
TEST_F(LogTest, StaticInitialisationLogsSafely) { EXPECT_TRUE(kLoggedDuringStaticInit); }

TEST_F(LogTest, CaptureRecordsLevelAndFormattedText) {
  // Without this the debug line would be dropped and the list would hold three lines.
  Log::SetLevel(LogLevel::Debug);
  LogCapture capture;
  LogDebug("d {}", 1);
  LogInfo("i {} {}", "two", 2.5f);
  LogWarning("w {:>3}", 7);
  LogError("e");

  const std::vector<LogCapture::Line> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].level, LogLevel::Debug);
  EXPECT_EQ(lines[0].text, "d 1");
  EXPECT_EQ(lines[1].level, LogLevel::Info);
  EXPECT_EQ(lines[1].text, "i two 2.5");
  EXPECT_EQ(lines[2].level, LogLevel::Warning);
  // The format pads 7 to a width of three, which after the "w " gives three spaces in a row.
  EXPECT_EQ(lines[2].text, "w   7");
  EXPECT_EQ(lines[3].level, LogLevel::Error);
  EXPECT_EQ(lines[3].text, "e");
}

TEST_F(LogTest, CountMatchesLevelAndEveryFragment) {
  LogCapture capture;
  LogWarning("prefs: '{}' moved to '{}'", "/a/prefs.sqlite", "/a/prefs.sqlite.corrupt-1");
  LogWarning("prefs: something else");
  LogInfo("prefs: '/a/prefs.sqlite' fine");

  EXPECT_EQ(capture.Count(LogLevel::Warning), 2u);
  // Every fragment must occur in the same line, so the second warning does not match.
  EXPECT_EQ(capture.Count(LogLevel::Warning, {"/a/prefs.sqlite", "corrupt-1"}), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Info, {"/a/prefs.sqlite"}), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Error), 0u);
  capture.Clear();
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}

TEST_F(LogTest, LinesBelowTheLevelAreDroppedUnformatted) {
  int formatted = 0;
  LogCapture capture;
  Log::SetLevel(LogLevel::Warning);
  EXPECT_FALSE(Log::IsEnabled(LogLevel::Info));
  LogDebug("{}", Probe{&formatted});
  LogInfo("{}", Probe{&formatted});
  // Takes finished text, so there is nothing to format, but the level still has to be checked.
  Log::Write(LogLevel::Info, "plain");
  EXPECT_EQ(formatted, 0);
  EXPECT_TRUE(capture.Lines().empty());

  LogWarning("{}", Probe{&formatted});
  // The formatter runs once for the line, however many places receive it.
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(capture.Count(LogLevel::Warning, {"1"}), 1u);

  Log::SetLevel(LogLevel::Info);
  EXPECT_EQ(Log::GetLevel(), LogLevel::Info);
  LogInfo("back");
  EXPECT_EQ(capture.Count(LogLevel::Info, {"back"}), 1u);
}

TEST_F(LogTest, NestedCapturesEachSeeLinesOnlyWhileTheyLive) {
  LogCapture outer;
  LogInfo("first");
  {
    LogCapture inner;
    LogInfo("second");
    EXPECT_EQ(inner.Lines().size(), 1u);
  }
  LogInfo("third");
  // The inner capture takes nothing away from the outer one, which also holds "second".
  ASSERT_EQ(outer.Lines().size(), 3u);
  EXPECT_EQ(outer.Lines()[2].text, "third");
}

TEST_F(LogTest, FileReceivesLinesAndSwitchingFilesMovesOutput) {
  const auto first = dir_ / "first.log";
  const auto second = dir_ / "second.log";
  ASSERT_TRUE(Log::OpenFile(first));
  LogInfo("to the first file");
  LogWarning("warned {}", 42);
  // Opened while the first file is still open: the new file replaces it, and lines do not go to
  // both.
  ASSERT_TRUE(Log::OpenFile(second));
  LogInfo("to the second file");
  Log::CloseFile();
  LogInfo("to no file");
  Log::Flush();

  const std::string firstText = ReadFile(first);
  EXPECT_NE(firstText.find("info: to the first file"), std::string::npos);
  EXPECT_NE(firstText.find("warning: warned 42"), std::string::npos);
  EXPECT_EQ(firstText.find("second"), std::string::npos);
  const std::string secondText = ReadFile(second);
  EXPECT_NE(secondText.find("to the second file"), std::string::npos);
  EXPECT_EQ(secondText.find("to no file"), std::string::npos);
}

TEST_F(LogTest, SilencingCaptureKeepsTheFileWriting) {
  const auto path = dir_ / "quiet.log";
  ASSERT_TRUE(Log::OpenFile(path));
  // Started before the silenced block, so a line leaking to the console there would be seen. It
  // must be ended by GetCapturedStderr.
  testing::internal::CaptureStderr();
  {
    LogCapture quiet(LogCapture::Console::Silence);
    LogInfo("quiet line");
    EXPECT_EQ(quiet.Count(LogLevel::Info, {"quiet line"}), 1u);
  }
  // Logged after the capture has gone, to show that the console comes back.
  LogInfo("loud line");
  const std::string console = testing::internal::GetCapturedStderr();
  Log::CloseFile();
  EXPECT_EQ(console.find("quiet line"), std::string::npos);
  EXPECT_NE(console.find("info: loud line"), std::string::npos);
  EXPECT_NE(ReadFile(path).find("quiet line"), std::string::npos);
}

TEST_F(LogTest, ReopeningAFileAppends) {
  const auto path = dir_ / "knifepath.log";
  ASSERT_TRUE(Log::OpenFile(path));
  LogInfo("run one");
  Log::CloseFile();
  // Had this emptied the file, "run one" would be missing below.
  ASSERT_TRUE(Log::OpenFile(path));
  LogInfo("run two");
  Log::CloseFile();
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("run one"), std::string::npos);
  EXPECT_NE(text.find("run two"), std::string::npos);
}

TEST_F(LogTest, FileThatCannotBeOpenedIsAnErrorAndTheConsoleGoesOn) {
  LogCapture capture;
  const auto path = dir_ / "missing-folder" / "knifepath.log";
  // spdlog creates missing folders; a file where a folder should be stops it.
  std::ofstream(dir_ / "missing-folder") << "a file";
  EXPECT_FALSE(Log::OpenFile(path));
  EXPECT_EQ(capture.Count(LogLevel::Error, {path.string()}), 1u);
  LogInfo("still logging");
  EXPECT_EQ(capture.Count(LogLevel::Info, {"still logging"}), 1u);
}

TEST_F(LogTest, LinesFromManyThreadsAreAllRecordedWhole) {
  LogCapture capture(LogCapture::Console::Silence);
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Copies t, because the loop goes on changing it while the thread runs.
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        LogDebug("hidden");
        LogInfo("thread {} line {}", t, i);
      }
    });
  }
  for (std::thread& thread : threads) {
    // All threads must have finished before the count of 4 * 200 = 800 lines can be relied on.
    thread.join();
  }
  EXPECT_EQ(capture.Count(LogLevel::Info, {"thread ", " line "}),
            static_cast<std::size_t>(kThreads * kLines));
  EXPECT_EQ(capture.Count(LogLevel::Info, {"thread 3 line 199"}), 1u);
}

}  // namespace
}  // namespace kp
