/*
 * Starts the built program through the shell and judges each run by its exit code and by the PNG
 * it leaves behind. The fixture makes a data folder named after the process id, and DataDir()
 * hands it to every run as an argument. RunApp() discards the program's output, so a failing test
 * has only the code to report.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/render/Texture.h"

// The knifepath executable run as a player would, headless. It must have been
// built (the whole build makes it).
namespace kp {
namespace {

std::filesystem::path App() { return std::filesystem::path(KNIFEPATH_BINARY_DIR) / "knifepath"; }

int RunApp(const std::string& arguments, const std::string& environment = "") {
  // The environment text goes in front of the quoted path as a command prefix, so "env -u DISPLAY"
  // starts the program without that variable.
  const std::string command = environment + " '" + App().string() + "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // std::system() returns a wait status, not the exit code, so it has to be unpacked; -1 marks a
  // run that did not exit normally.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AppShell : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(App())) << App() << " is missing: build the knifepath target first";
    dir_ = std::filesystem::temp_directory_path() / ("knifepath_app_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string DataDir() const { return " --data-dir '" + dir_.string() + "'"; }

  std::filesystem::path dir_;
};

TEST_F(AppShell, HeadlessRunPlaysAndExitsCleanly) {
  EXPECT_EQ(RunApp("--headless --seconds 0.5" + DataDir()), 0);
}

TEST_F(AppShell, ScreenshotOfTheDemoHasTheAskedSizeAndShowsTheScene) {
  const auto png = dir_ / "demo.png";
  ASSERT_EQ(RunApp("--headless --demo presentation --screenshot '" + png.string() + "' --at 0.5 --size 90x160" + DataDir()),
            0);
  auto shot = Texture::LoadPng(png);
  ASSERT_FALSE(shot->isFallback());
  EXPECT_EQ(shot->width(), 90);
  EXPECT_EQ(shot->height(), 160);
  // Sky above, ground below: the frame is not one colour.
  const Color top = shot->GetPixel(45, 155), bottom = shot->GetPixel(45, 3);
  // Row 0 is the bottom, so in a picture 160 high y = 155 lies near the top and y = 3 near the
  // ground.
  EXPECT_GT(top.b, top.g) << "a blue sky at the top";
  EXPECT_GT(bottom.g, bottom.b) << "green ground at the bottom";
}

TEST_F(AppShell, BadArgumentsAndNoDisplayAreClearErrors) {
  EXPECT_NE(RunApp("--size 12by7 --headless" + DataDir()), 0);
  EXPECT_NE(RunApp("--demo nothing --headless" + DataDir()), 0);
  // Without --headless this run asks for a window, and the exact code 1 is expected; the bad
  // arguments above need only a nonzero code.
  EXPECT_EQ(RunApp("--seconds 0.1" + DataDir(), "env -u DISPLAY -u WAYLAND_DISPLAY"), 1) << "a window needs a display";
  // A screenshot does not need one: it is taken offscreen.
  const auto png = dir_ / "no-display.png";
  EXPECT_EQ(RunApp("--screenshot '" + png.string() + "' --size 32x32" + DataDir(), "env -u DISPLAY -u WAYLAND_DISPLAY"), 0);
  EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace kp
