/*
 * Checks how AudioClip decodes WAV bytes, loads WAV files and converts between sample rates. Most
 * parsing tests fill in a WavImage, change some of its fields, turn it into bytes and compare the
 * parsed clip or the error text. ParseWav hands its error back in the result, whereas LoadWav
 * returns null and logs a warning, so tests of failed loads capture the log. Clips are asserted
 * non-null before use, because a failed parse would otherwise be dereferenced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/log/LogCapture.h"

namespace kp {
namespace {

using audiotest::WavImage;

// A failed parse is recorded with its error text but does not end the calling test, so callers
// must assert on the returned pointer. The name "test.wav" is also what the truncated-data test
// looks for in its warning.
std::shared_ptr<const AudioClip> ParseOk(const WavImage& image) {
  auto parsed = AudioClip::ParseWav(image.Bytes(), "test.wav");
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().ToString());
  return parsed.ok() ? parsed.value() : nullptr;
}

TEST(WavParsing, SixteenBitStereoKeepsChannelsAndScalesToUnitRange) {
  WavImage image;
  image.channels = 2;
  image.sampleRate = 22050;
  // The values are interleaved left, right, so four of them make two frames. Each is divided by
  // 32768: -32768 gives -1 and 16384 gives 0.5, while 32767 stays just below 1.
  image.Samples16({-32768, 16384, 0, 32767});
  auto clip = ParseOk(image);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->sampleRate(), 22050);
  ASSERT_EQ(clip->frames(), 2);
  EXPECT_FLOAT_EQ(clip->Sample(0, 0), -1.0f);
  EXPECT_FLOAT_EQ(clip->Sample(0, 1), 0.5f);
  EXPECT_FLOAT_EQ(clip->Sample(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(clip->Sample(1, 1), 32767.0f / 32768.0f);
}

TEST(WavParsing, EightBitIsUnsignedAroundTheMiddle) {
  WavImage image;
  image.bits = 8;
  image.sampleRate = 11025;
  // Each byte maps to (byte - 128) / 128, so 0 gives -1, 128 gives silence, 64 gives -0.5 and 255
  // gives 127/128.
  image.data = {0, 128, 255, 64};
  auto clip = ParseOk(image);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  ASSERT_EQ(clip->frames(), 4);
  EXPECT_FLOAT_EQ(clip->Sample(0, 0), -1.0f);
  EXPECT_FLOAT_EQ(clip->Sample(1, 0), 0.0f);
  EXPECT_FLOAT_EQ(clip->Sample(2, 0), 127.0f / 128.0f);
  EXPECT_FLOAT_EQ(clip->Sample(3, 0), -0.5f);
  EXPECT_FLOAT_EQ(clip->length(), 4.0f / 11025.0f);
}

TEST(WavParsing, ExtensibleLayoutLongFormatAndForeignChunksAreRead) {
  struct Case {
    const char* label;
    std::function<void(WavImage&)> shape;
  };
  const Case cases[] = {
      {"extensible PCM", [](WavImage& w) { w.extensible = true; }},
      {"18-byte fmt chunk", [](WavImage& w) { w.fmtSize = 18; }},
      {"odd-sized chunk before fmt (pad byte)",
       [](WavImage& w) {
         // Three bytes of content are followed by a pad byte that the chunk size does not count. A
         // reader that skipped only three would look for the next tag one byte early.
         w.extraChunks.push_back({"LIST", {1, 2, 3}});
       }},
      {"two foreign chunks",
       [](WavImage& w) {
         w.extraChunks.push_back({"bext", std::vector<uint8_t>(10, 7)});
         w.extraChunks.push_back({"junk", {9}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WavImage image;
    image.sampleRate = 48000;
    image.Samples16({100, -200, 300});
    c.shape(image);
    auto clip = ParseOk(image);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sampleRate(), 48000);
    ASSERT_EQ(clip->frames(), 3);
    // Checking the last sample rather than the first shows that the data was found at the right
    // offset and read to its end.
    EXPECT_FLOAT_EQ(clip->Sample(2, 0), 300.0f / 32768.0f);
  }
}

TEST(WavParsing, BadHeadersAreRefusedNamingTheFileAndTheProblem) {
  struct Case {
    const char* label;
    std::function<void(WavImage&)> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"not RIFF", [](WavImage& w) { w.riff = "RIFX"; }, "not a RIFF file"},
      {"not WAVE", [](WavImage& w) { w.wave = "AVI "; }, "a RIFF file but not WAVE"},
      {"compressed", [](WavImage& w) { w.encoding = 2; }, "unsupported encoding 2 (only uncompressed PCM)"},
      {"float samples", [](WavImage& w) { w.encoding = 3; }, "unsupported encoding 3 (only uncompressed PCM)"},
      {"extensible float",
       [](WavImage& w) {
         // The outer format tag is fixed in the extensible layout, so the 3 in the message can
         // only come from the sub-format.
         w.extensible = true;
         w.subFormat = 3;
       },
       "unsupported encoding 3 (only uncompressed PCM)"},
      {"no channels", [](WavImage& w) { w.channels = 0; }, "unsupported channel count 0 (mono or stereo only)"},
      {"surround", [](WavImage& w) { w.channels = 6; }, "unsupported channel count 6 (mono or stereo only)"},
      {"24-bit", [](WavImage& w) { w.bits = 24; }, "unsupported sample size of 24 bits (8 or 16 only)"},
      {"no rate", [](WavImage& w) { w.sampleRate = 0; }, "bad sample rate 0"},
      {"block align", [](WavImage& w) { w.blockAlign = 3; }, "block align 3 does not match 1 channel(s) of 16 bits"},
      {"short fmt", [](WavImage& w) { w.fmtSize = 14; }, "'fmt ' chunk of 14 bytes is too short (16 needed)"},
      {"data first", [](WavImage& w) { w.fmtFirst = false; }, "'data' chunk comes before the 'fmt ' chunk"},
      {"no fmt",
       [](WavImage& w) {
         // With the data chunk kept, the image would start with data before any format, as in the
         // case above, so both are left out.
         w.includeFmt = false;
         w.includeData = false;
       },
       "no 'fmt ' chunk"},
      {"no data", [](WavImage& w) { w.includeData = false; }, "no 'data' chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WavImage image;
    image.Samples16({1, 2, 3, 4});
    // Bytes() derives the block align after this change, so six channels of 16 bits give a
    // matching 12 and the channel count stays the only fault.
    c.spoil(image);
    auto parsed = AudioClip::ParseWav(image.Bytes(), "sounds/bad.wav");
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().ToString(), std::string("sounds/bad.wav: ") + c.message);
  }
  const std::vector<uint8_t> tiny = {'R', 'I', 'F', 'F', 0, 0};
  auto parsed = AudioClip::ParseWav(tiny, "tiny.wav");
  ASSERT_FALSE(parsed.ok());
  // `message` holds the problem alone; the file name seen in the cases above is put in front by
  // ToString().
  EXPECT_EQ(parsed.error().message, "too short for a RIFF header (6 bytes)");
}

TEST(WavParsing, DataChunkLongerThanTheFileKeepsWhatIsThereWithOneWarning) {
  LogCapture log(LogCapture::Console::Silence);
  WavImage image;
  image.Samples16({1000, 2000, 3000});
  image.data.push_back(0x55);  // half a frame at the end is dropped
  // The header promises 4000 bytes but 7 follow: three two-byte frames and one odd byte. The
  // warning has to name both numbers.
  image.dataSizeField = 4000;
  auto clip = ParseOk(image);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames(), 3);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"test.wav", "4000", "7"}), 1u);
}

TEST(WavParsing, LoadWavOfAMissingOrBrokenFileIsSilentWithOneWarning) {
  LogCapture log(LogCapture::Console::Silence);
  const std::filesystem::path missing = std::filesystem::temp_directory_path() / "knifepath-no-such-clip.wav";
  EXPECT_EQ(AudioClip::LoadWav(missing), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"knifepath-no-such-clip.wav"}), 1u);
  // This file exists and is long enough to get past the length check, so the refusal comes from
  // its missing RIFF tag.
  const std::filesystem::path notWav = std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "CMakeLists.txt";
  EXPECT_EQ(AudioClip::LoadWav(notWav), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"CMakeLists.txt", "not a RIFF file"}), 1u);
}

TEST(WavParsing, TheGeneratedGameClipsLoadAndAreSmallAndAudible) {
  for (const char* name : {"whoosh", "thud", "click", "coin"}) {
    SCOPED_TRACE(name);
    const auto file = std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets" / "audio" / (std::string(name) + ".wav");
    EXPECT_LT(std::filesystem::file_size(file), 60u * 1024u);
    auto clip = AudioClip::LoadWav(file);
    ASSERT_TRUE(clip);
    // The clip is named after the file, without folder or extension.
    EXPECT_EQ(clip->name(), name);
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_LT(clip->length(), 1.0f);
    // The largest absolute sample must exceed 0.2, which catches a nearly silent file that still
    // parses.
    float peak = 0;
    for (float s : clip->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.0f);
  }
}

TEST(AudioClipResampling, KeepsDurationAndInterpolatesBetweenSamples) {
  auto clip = audiotest::Clip("ramp", {0.0f, 0.5f, 1.0f, 0.5f}, 4000);
  // Asking for the rate the clip already has returns the same object, not a copy.
  EXPECT_EQ(clip->Resampled(4000), clip);
  auto doubled = clip->Resampled(8000);
  EXPECT_EQ(doubled->sampleRate(), 8000);
  ASSERT_EQ(doubled->frames(), 8);
  EXPECT_FLOAT_EQ(doubled->length(), clip->length());
  // Output frame i reads clip position i / 2, so frame 1 lies halfway between 0 and 0.5. Frame 7
  // falls at 3.5, past the last sample, and holds that sample's 0.5.
  const float expected[] = {0, 0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(doubled->Sample(i, 0), expected[i]) << "frame " << i;
  // Two stereo frames shrink to one, read at position 0. The sides stay apart and the second frame
  // is not averaged in, which would have given 0.5 and -0.5.
  auto stereo = audiotest::Clip("lr", {1, -1, 0, 0}, 8000, 2)->Resampled(4000);
  ASSERT_EQ(stereo->frames(), 1);
  EXPECT_FLOAT_EQ(stereo->Sample(0, 0), 1);
  EXPECT_FLOAT_EQ(stereo->Sample(0, 1), -1);
}

}  // namespace
}  // namespace kp
