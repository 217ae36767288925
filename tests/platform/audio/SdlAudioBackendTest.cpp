// The SDL backend on a machine without a sound card: the dummy driver takes
// over, and its callback pulls the mix in real time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

// Runs with SDL_AUDIODRIVER=dummy, as CI and headless runs do, and puts the
// environment back afterwards.
class SdlAudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* before = getenv("SDL_AUDIODRIVER");
    hadDriver_ = before != nullptr;
    if (before) previous_ = before;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void TearDown() override {
    if (hadDriver_)
      setenv("SDL_AUDIODRIVER", previous_.c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }

 private:
  bool hadDriver_ = false;
  std::string previous_;
};

TEST_F(SdlAudioBackendTest, DummyDriverFromTheEnvironmentOpensWithoutFallback) {
  LogCapture log(LogCapture::Console::Silence);
  Harness h;
  AudioSystem audio(h.engine(), std::make_unique<SdlAudioBackend>());
  auto& sdl = static_cast<SdlAudioBackend&>(audio.backend());
  ASSERT_TRUE(audio.running());
  EXPECT_EQ(sdl.driver(), "dummy");
  EXPECT_FALSE(sdl.usedFallback());
  EXPECT_GT(audio.sampleRate(), 0);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(SdlAudioBackendTest, DriverThatFailsFallsBackToDummyWithOneWarning) {
  LogCapture log(LogCapture::Console::Silence);
  Harness h;
  SdlAudioBackend::Options options;
  options.driver = "no-such-driver";
  AudioSystem audio(h.engine(), std::make_unique<SdlAudioBackend>(options));
  auto& sdl = static_cast<SdlAudioBackend&>(audio.backend());
  ASSERT_TRUE(audio.running());
  EXPECT_TRUE(sdl.usedFallback());
  EXPECT_EQ(sdl.driver(), "dummy");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"dummy"}), 1u);
}

TEST_F(SdlAudioBackendTest, TheCallbackPullsTheMixUntilTheSoundEnds) {
  LogCapture log(LogCapture::Console::Silence);
  Harness h;
  SdlAudioBackend::Options options;
  options.driver = "no-such-driver";
  options.bufferFrames = 512;
  AudioSystem audio(h.engine(), std::make_unique<SdlAudioBackend>(options));
  ASSERT_TRUE(audio.running());
  auto* source = h.Create("Speaker")->AddComponent<AudioSource>();
  // 50 ms of sound; the dummy device consumes it in about that much real time.
  source->clip = audiotest::Clip("blip", std::vector<float>(static_cast<size_t>(audio.sampleRate() / 20), 0.2f),
                                 audio.sampleRate());
  source->Play();
  ASSERT_TRUE(source->isPlaying());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (source->isPlaying() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.Sync();
  }
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(audio.Voices().empty());
}

}  // namespace
}  // namespace kp
