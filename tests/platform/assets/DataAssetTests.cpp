/*
 * Checks loading a JSON file into a plain described struct, with no scene involved. Each test
 * writes a file, loads it with `LoadData` by its path without extension, and looks at the result,
 * which holds either the filled struct or an error with its place in the file. The log is captured
 * as well, because an unknown key only warns and does not fail the load.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "platform/log/LogCapture.h"

namespace kp::test {
namespace {

struct Tuning {
  // Neither this default nor the label's is what a zeroed struct would hold, so a kept default can
  // be told from a cleared member.
  float speed = 2;
  std::string label = "default";
  std::vector<Drop> drops;
  static void Describe(FieldList<Tuning>& f) {
    f.Field("speed", &Tuning::speed).Field("label", &Tuning::label).Field("drops", &Tuning::drops);
  }
};

using DataAssetTest = AssetsTest;

TEST_F(DataAssetTest, ReadsDescribedFieldsAndKeepsDefaultsForMissingOnes) {
  Write("settings/tuning.json", R"({"// note": "comments are skipped", "label": "fast",
                                   "drops": [{"item": "coin", "count": 3}]})");
  LogCapture log(LogCapture::Console::Silence);
  auto loaded = assets->LoadData<Tuning>("settings/tuning");
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  EXPECT_EQ(loaded.value().speed, 2);
  EXPECT_EQ(loaded.value().label, "fast");
  ASSERT_EQ(loaded.value().drops.size(), 1u);
  EXPECT_EQ(loaded.value().drops[0].count, 3);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(DataAssetTest, ErrorsNameFileAndPointerAndUnknownKeysWarn) {
  struct Case {
    const char* text;
    const char* pointer;  // of the error, or null when the file loads
    const char* message;
  };
  const Case cases[] = {
      {R"({"speed": "quick"})", "/speed", "expected a number"},
      {R"({"drops": [{"target": {"ref": "x"}}]})", "/drops/0/target", "a data asset belongs to no scene"},
      {R"({"drops": [{"target": null}], "unknown": 1})", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Every round rewrites the same file and expects the outcome of the new text, so an earlier
    // failure must not be remembered.
    Write("settings/bad.json", c.text);
    LogCapture log(LogCapture::Console::Silence);
    auto loaded = assets->LoadData<Tuning>("settings/bad");
    // A null target loads because it refers to nothing, whereas {"ref": "x"} would need a scene to
    // look in.
    if (!c.pointer) {
      EXPECT_TRUE(loaded.ok()) << c.text;
      EXPECT_EQ(log.Count(LogLevel::Warning, {FileName("settings/bad.json"), "unknown"}), 1u) << c.text;
      continue;
    }
    ASSERT_FALSE(loaded.ok()) << c.text;
    EXPECT_EQ(loaded.error().file, FileName("settings/bad.json"));
    EXPECT_EQ(loaded.error().pointer, c.pointer) << c.text;
    EXPECT_NE(loaded.error().message.find(c.message), std::string::npos) << loaded.error().message;
  }
  Write("settings/syntax.json", "{\n  \"speed\": ,\n}");
  auto broken = assets->LoadData<Tuning>("settings/syntax");
  ASSERT_FALSE(broken.ok());
  // The value is missing on the second line of the text, where the parser meets the comma.
  EXPECT_EQ(broken.error().line, 2);
  EXPECT_FALSE(assets->LoadData<Tuning>("settings/missing").ok());
}

}  // namespace
}  // namespace kp::test
