/*
 * Checks that desktop haptics turn each pulse into a counted debug log line, and that the on/off
 * switch drops pulses before an implementation sees them. The desktop tests compare the counters
 * with the captured log, while the last one puts a bare recorder behind the interface.
 */
#include "platform/services/DesktopHaptics.h"

#include "platform/log/Log.h"
#include "platform/log/LogCapture.h"

#include <gtest/gtest.h>

namespace kp {
namespace {

// Pulses are debug lines: the fixture lets them through.
class DesktopHapticsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetLevel(LogLevel::Debug); }
  void TearDown() override { Log::SetLevel(before_); }

 private:
  // Read while the fixture is constructed, before SetUp changes the level, so TearDown can restore
  // it for later tests in the process.
  LogLevel before_ = Log::GetLevel();
};

TEST_F(DesktopHapticsTest, EachPulseLogsItsStrengthAtDebugLevelAndIsCounted) {
  LogCapture capture(LogCapture::Console::Silence);
  DesktopHaptics haptics;
  EXPECT_TRUE(haptics.IsEnabled());
  haptics.Light();
  haptics.Medium();
  haptics.Medium();
  haptics.Pulse(HapticImpact::Heavy);

  EXPECT_EQ(haptics.Count(HapticImpact::Light), 1u);
  EXPECT_EQ(haptics.Count(HapticImpact::Medium), 2u);
  EXPECT_EQ(haptics.Count(HapticImpact::Heavy), 1u);
  EXPECT_EQ(haptics.TotalCount(), 4u);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].level, LogLevel::Debug);
  EXPECT_EQ(lines[0].text, "haptic: light");
  // Lines keep call order: index 2 is the second medium pulse and index 3 the heavy one.
  EXPECT_EQ(lines[1].text, "haptic: medium");
  EXPECT_EQ(lines[3].text, "haptic: heavy");
}

TEST_F(DesktopHapticsTest, PulsesWhileSwitchedOffAreDroppedSilently) {
  LogCapture capture(LogCapture::Console::Silence);
  DesktopHaptics haptics;
  haptics.SetEnabled(false);
  haptics.Light();
  haptics.Medium();
  haptics.Heavy();
  EXPECT_EQ(haptics.TotalCount(), 0u);
  EXPECT_TRUE(capture.Lines().empty());

  // Dropped pulses are not replayed: the count of 1 comes from the next call alone.
  haptics.SetEnabled(true);
  haptics.Heavy();
  EXPECT_EQ(haptics.Count(HapticImpact::Heavy), 1u);
  EXPECT_EQ(capture.Count(LogLevel::Debug, {"haptic: heavy"}), 1u);
}

// The switch lives in the interface: any implementation is spared pulses while off.
TEST(HapticsTest, ImplementationsOnlySeePulsesThatShouldBeFelt) {
  struct Recorder final : Haptics {
    int emitted = 0;
    void Emit(HapticImpact) override { ++emitted; }
  };
  Recorder recorder;
  Haptics& haptics = recorder;
  haptics.Light();
  haptics.SetEnabled(false);
  haptics.Heavy();
  EXPECT_FALSE(haptics.IsEnabled());
  // Light arrived while the switch was on and Heavy after it went off, so one of the two got
  // through.
  EXPECT_EQ(recorder.emitted, 1);
}

}  // namespace
}  // namespace kp
