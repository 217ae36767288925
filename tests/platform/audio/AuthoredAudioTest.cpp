// Sources authored in template files, with clips found by resource path.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempAssets.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecorderAudioBackend.h"
#include "platform/log/LogCapture.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using Type = AudioEvent::Type;

// Joins a type registry, a temporary asset folder holding one real clip, and an audio system on a
// single engine, so that templates can be instantiated as a game would do it.
class AuthoredAudioTest : public ::testing::Test {
 protected:
  AuthoredAudioTest() {
    // The registry must know the audio components before a template naming "AudioSource" is
    // instantiated.
    RegisterAudioComponents(registry);
    h.engine().AddSystem(&assets);
    std::filesystem::create_directories(files.root() / "audio");
    std::filesystem::copy_file(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/audio/click.wav",
                               files.root() / "audio/click.wav");
  }
  // The engine was given a pointer to a member that is destroyed before it, so the pointer has to
  // be taken back first.
  ~AuthoredAudioTest() override { h.engine().RemoveSystem(&assets); }

  Harness h;
  TypeRegistry registry;
  test::TempAssets files{"audio"};
  // Uses the registry, the engine's layers and the folder, so it must be declared after all three.
  Assets assets{registry, h.engine().layers(), files.root()};
  // The rate differs from the 22050 Hz of click.wav, so loading has to resample.
  RecorderAudioBackend* recorder = new RecorderAudioBackend(44100, false);
  AudioSystem audio{h.engine(), std::unique_ptr<AudioBackend>(recorder)};
};

TEST_F(AuthoredAudioTest, SourceLoadsItsClipByPathAndPlaysOnAwake) {
  files.Write("templates/speaker.json", R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource",
    "fields": {"clip": "audio/click", "volume": 0.5, "pitch": 1.25, "loop": true, "playOnAwake": true}}]}]})");
  auto made = assets.Instantiate(h.scene(), "templates/speaker");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  auto* source = made.value()->GetComponent<AudioSource>();
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->clip, nullptr);
  // Read at 22050 Hz, held at the output rate.
  EXPECT_EQ(source->clip->sampleRate(), 44100);
  EXPECT_NEAR(source->clip->length(), 0.04f, 1e-3f);
  // Loading the path again yields the same object, so the clip is shared rather than decoded
  // twice.
  EXPECT_EQ(source->clip, audio.LoadClip("audio/click"));
  ASSERT_EQ(recorder->Count(Type::Play, "click"), 1u);
  const AudioEvent played = recorder->Find(Type::Play)[0];
  EXPECT_FLOAT_EQ(played.volume, 0.5f);
  EXPECT_FLOAT_EQ(played.pitch, 1.25f);
  EXPECT_TRUE(played.loop);
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AuthoredAudioTest, MissingClipIsSilentWithOneWarningNamingIt) {
  files.Write("templates/mute.json", R"({"objects": [{"name": "Mute", "components": [{"type": "AudioSource",
    "fields": {"clip": "audio/gift_jump", "playOnAwake": true}}]}]})");
  LogCapture log(LogCapture::Console::Silence);
  // Each round awakens a source and then calls Play() by hand. The single warning in total shows
  // that the missing path is reported once and that no separate "no clip" warning follows.
  for (int i = 0; i < 2; ++i) {
    auto made = assets.Instantiate(h.scene(), "templates/mute");
    ASSERT_TRUE(made.ok()) << made.error().ToString();
    auto* source = made.value()->GetComponent<AudioSource>();
    EXPECT_EQ(source->clip, nullptr);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, {"audio/gift_jump"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(recorder->events().empty());
}

}  // namespace
}  // namespace kp
