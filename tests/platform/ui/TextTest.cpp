/*
 * Checks text at each stage, from UTF-8 bytes and colour tags through fonts and line layout to the
 * quads that are drawn. The parsing tests need no engine and compare strings built by Runs. The
 * others create labels on the fixture's canvas, set fields on them, then call Layout for lines or
 * Quads for geometry. Expected positions are mostly worked out from the font's own metrics or a
 * measured word, not from fixed numbers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/render/Texture.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"

namespace kp {
namespace {

// The text of styled characters, with each run of one colour in brackets
// named by its red/green/blue bytes, e.g. "[ff0000]ab[323232]c".
std::string Runs(const std::vector<StyledChar>& chars) {
  std::string out;
  // No real colour has negative channels, so the first character always opens a run, whatever its
  // colour.
  Color last{-1, -1, -1, -1};
  for (const StyledChar& c : chars) {
    if (c.color != last) {
      char tag[32];
      // Adding 0.5 rounds to the nearest byte; a plain cast could turn 50/255 into 49 through
      // float error. A "~" marks a colour that is not fully opaque.
      std::snprintf(tag, sizeof tag, "[%02x%02x%02x%s]", static_cast<int>(c.color.r * 255 + 0.5f),
                    static_cast<int>(c.color.g * 255 + 0.5f), static_cast<int>(c.color.b * 255 + 0.5f),
                    c.color.a < 1 ? "~" : "");
      out += tag;
      last = c.color;
    }
    out += EncodeUtf8(std::u32string(1, c.codepoint));
  }
  return out;
}

// One input, whether tags are parsed in it, and the result expected in the notation of Runs.
struct RichCase {
  const char* text;
  bool rich;
  const char* runs;
};

TEST(RichTextTest, ColourTagsColourTheirSpanAndAnythingElseShowsAsWritten) {
  // Byte 50 is 0x32, so untagged text shows up as [323232].
  const Color base{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};
  // A closing tag returns to the enclosing colour, and an unclosed one colours to the end. A stray
  // closing tag, a four-digit colour and other tags stay as text, and so does the closing tag that
  // follows a rejected opening one.
  for (const RichCase& c : std::vector<RichCase>{
           {"plain", true, "[323232]plain"},
           {"a<color=#ff0000>bc</color>d", true, "[323232]a[ff0000]bc[323232]d"},
           {"<color=#00ff0080>half</color>", true, "[00ff00~]half"},
           {"<color=yellow>x<color=#0000ff>y</color>z</color>", true, "[ffff00]x[0000ff]y[ffff00]z"},
           {"<color=#ff0000>open", true, "[ff0000]open"},
           {"</color>a", true, "[323232]</color>a"},
           {"<color=#ff00>bad</color>", true, "[323232]<color=#ff00>bad</color>"},
           {"<b>bold</b> 1<2", true, "[323232]<b>bold</b> 1<2"},
           {"a<color=#ff0000>b", false, "[323232]a<color=#ff0000>b"},
       }) {
    EXPECT_EQ(Runs(ParseRichText(c.text, base, c.rich)), c.runs) << c.text;
  }
}

TEST(RichTextTest, TagAlphaFollowsTheLabelsAlpha) {
  // The six-digit colour gives no alpha of its own, so the tagged character is expected to be as
  // transparent as the untagged one.
  const auto chars = ParseRichText("<color=#ff0000>a</color>b", {1, 1, 1, 0.5f}, true);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_FLOAT_EQ(chars[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(chars[1].color.a, 0.5f);
}

TEST(RichTextTest, Utf8DecodesAndMalformedBytesBecomeReplacementCharacters) {
  // One sequence of each length, from one byte to four.
  EXPECT_EQ(DecodeUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
  // The literal is split because "\xffa" would be read as a single hex escape. The final \xc3 is a
  // two-byte lead with nothing after it.
  EXPECT_EQ(DecodeUtf8("\xff" "a" "\xc3"), (std::u32string{0xFFFD, U'a', 0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xc0\xaf"), (std::u32string{0xFFFD}));  // overlong '/'
  const std::string mixed = "na\xc3\xafve \xe2\x82\xac \xf0\x9f\x98\x80";
  // The round trip holds for well-formed input only, since a replacement character does not encode
  // back to the bytes it stood for.
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(mixed)), mixed);
}

class TextTest : public UiTest {
 protected:
  // Every label uses font size 20, the factor that the layout tests multiply ascent and descent
  // by.
  Text* Label(const std::string& s, Vec2 size, TextAnchor alignment = TextAnchor::UpperLeft) {
    Text* t = UiFactory::CreateText(scene(), "Label", root(), {0, 0}, size, s, 20);
    t->alignment = alignment;
    return t;
  }
  std::vector<UiQuad> Quads(Text* t, float pixelsPerUnit = 1) {
    std::vector<UiQuad> out;
    UiPopulateContext context;
    context.pixelsPerUnit = pixelsPerUnit;
    t->Populate(out, context);
    return out;
  }
};

TEST_F(TextTest, TheDefaultFontIsTheGamesDejaVu) {
  Font& font = *Font::Default();
  EXPECT_FALSE(font.empty());
  EXPECT_NE(font.name().find("DejaVuSans.ttf"), std::string::npos);
  EXPECT_TRUE(font.HasGlyph(U'\u00e9'));
  EXPECT_TRUE(font.HasGlyph(U'\u0416'));  // Cyrillic
  // Both metrics are fractions of the font size. Descent is negative, below the baseline, so a
  // line's glyph height is ascent minus descent.
  EXPECT_GT(font.ascent(), 0.5f);
  EXPECT_LT(font.descent(), 0);
}

TEST_F(TextTest, AMissingFontFallsBackToTheDefaultWithOneWarning) {
  // The capture has to exist before the first Load, or the one warning would go uncounted.
  LogCapture log(LogCapture::Console::Silence);
  auto a = Font::Load("/no/such/Font.ttf");
  auto b = Font::Load("/no/such/Font.ttf");
  EXPECT_EQ(a, Font::Default());
  EXPECT_EQ(b, Font::Default());
  EXPECT_EQ(log.Count(LogLevel::Warning, {"/no/such/Font.ttf"}), 1u);
}

TEST_F(TextTest, AlignmentPlacesTheLineInTheRect) {
  struct Case {
    TextAnchor alignment;
    float x;         // left edge of the line, from the rect's left
    float fromTop;   // top of the glyph block, from the rect's top
  };
  Text* t = Label("Hi", {300, 100});
  const Font& f = t->activeFont();
  const float width = t->preferredWidth();
  const float block = (f.ascent() - f.descent()) * 20;
  // Centring leaves half of the free space before the line and lower right leaves all of it, on
  // both axes.
  for (const Case& c : std::vector<Case>{{TextAnchor::UpperLeft, 0, 0},
                                         {TextAnchor::MiddleCenter, (300 - width) / 2, (100 - block) / 2},
                                         {TextAnchor::LowerRight, 300 - width, 100 - block}}) {
    t->alignment = c.alignment;
    const auto lines = t->Layout();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].x - t->rectTransform()->rect().xMin(), c.x, 1e-3f);
    // Y points up, so the baseline plus the ascent is the top of the glyphs, and its distance
    // below yMax is the offset from the top.
    EXPECT_NEAR(t->rectTransform()->rect().yMax() - (lines[0].baseline + f.ascent() * 20), c.fromTop, 1e-3f);
  }
}

TEST_F(TextTest, LinesBreakAtSpacesToFitTheWidthAndAtNewlines) {
  Text* probe = Label("word", {1000, 100});
  const float word = probe->preferredWidth();
  // Two and a half words of width hold two words and a space but not three words. Characters 0 to
  // 8 form the first line, the second starts at 10, the newline is at 14 and "end" starts at 15.
  Text* t = Label("word word word\nend", {word * 2.5f, 300});
  auto lines = t->Layout();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].end - lines[0].begin, 9u);  // "word word": the space it breaks at belongs to no line
  EXPECT_GT(lines[0].width, word * 2);  // two words and the space between
  EXPECT_LT(lines[0].width, word * 2.5f);
  EXPECT_EQ(lines[1].begin, 10u);
  EXPECT_NEAR(lines[1].width, word, 1e-3f);
  EXPECT_EQ(lines[2].begin, 15u);

  // A word longer than the width breaks between characters.
  Text* narrow = Label("wordwordword", {word * 1.5f, 300});
  lines = narrow->Layout();
  // Three words' worth of characters at one and a half per line need at least two lines; breaking
  // at whole characters may take one more, so the count is left open.
  ASSERT_GE(lines.size(), 2u);
  for (const auto& line : lines) EXPECT_LE(line.width, word * 1.5f + 1e-3f);

  // Overflow keeps one line.
  t->horizontalOverflow = Text::HorizontalOverflow::Overflow;
  // Two lines remain because the newline still breaks; only the wrapping at spaces is gone.
  EXPECT_EQ(t->Layout().size(), 2u);
}

TEST_F(TextTest, TruncateDropsTheLinesThatDoNotFit) {
  Text* t = Label("one\ntwo\nthree\nfour", {300, 50});
  // Until truncation is set, all four lines are kept although they need about 92 units of the 50.
  EXPECT_EQ(t->Layout().size(), 4u);
  t->verticalOverflow = Text::VerticalOverflow::Truncate;
  const auto lines = t->Layout();
  // Two lines of a 20-unit DejaVu (line height about 23) fit in 50.
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(TextTest, GlyphQuadsCarryTheirColoursAndTheAtlas) {
  Text* t = Label("a <color=#ff0000>bc</color>", {300, 100});
  t->color = Color::white;
  const auto quads = Quads(t);
  ASSERT_EQ(quads.size(), 3u);  // the space draws nothing
  EXPECT_EQ(quads[0].color, Color::white);
  EXPECT_EQ(quads[1].color, Color::red);
  EXPECT_EQ(quads[2].color, Color::red);
  const Rect rect = t->rectTransform()->rect();
  for (const UiQuad& q : quads) {
    ASSERT_NE(q.texture, nullptr);
    EXPECT_EQ(q.texture, quads[0].texture);
    // Leaves two units of slack, as a glyph's box may start slightly left of the rect.
    EXPECT_GE(q.corners[0].x, rect.xMin() - 2);
    EXPECT_LE(q.corners[2].y, rect.yMax() + 1e-3f);
    EXPECT_GT(q.corners[2].x, q.corners[0].x);
  }
  EXPECT_LT(quads[0].corners[0].x, quads[1].corners[0].x);
  EXPECT_LT(quads[1].corners[0].x, quads[2].corners[0].x);
}

// Draws the same letter at one and at three pixels per unit, then reads the larger glyph's alpha
// back from the atlas to see which way up it lies.
TEST_F(TextTest, GlyphsAreRasterisedUprightAtThePixelSize) {
  Text* t = Label("T", {300, 100});
  t->font = Font::Load(std::string(KNIFEPATH_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf");
  const auto small = Quads(t, 1);
  const auto big = Quads(t, 3);
  ASSERT_EQ(small.size(), 1u);
  ASSERT_EQ(big.size(), 1u);
  // The same size in canvas units whatever the pixel density.
  EXPECT_NEAR(small[0].corners[2].y - small[0].corners[0].y, big[0].corners[2].y - big[0].corners[0].y, 1.0f);

  // In the atlas (rows bottom up) the T's bar is the top row of its box.
  const Texture& atlas = *big[0].texture;
  const int x0 = static_cast<int>(big[0].uv[0].x * atlas.width());
  const int x1 = static_cast<int>(big[0].uv[2].x * atlas.width());
  const int y0 = static_cast<int>(big[0].uv[0].y * atlas.height());
  // The upper uv is the box's far edge, so the last row inside is one below it. x1 stays exclusive
  // because the loop stops before it.
  const int y1 = static_cast<int>(big[0].uv[2].y * atlas.height()) - 1;
  // Sums alpha along one row; a fully covered row gives x1 - x0.
  auto coverage = [&](int y) {
    float sum = 0;
    for (int x = x0; x < x1; ++x) sum += atlas.GetPixel(x, y).a;
    return sum;
  };
  // The bar fills most of the top row and the stem only a small part of the bottom one. An
  // upside-down glyph would fail both checks.
  EXPECT_GT(coverage(y1), (x1 - x0) * 0.6f);
  EXPECT_LT(coverage(y0), (x1 - x0) * 0.4f);
  EXPECT_EQ(atlas.GetPixel(x0, y1).r, 1.0f);  // white: the vertex colour tints it
}

TEST_F(TextTest, TheCaretBlinksAtItsCharacter) {
  Text* t = Label("ab", {300, 100});
  t->caretPosition = 1;
  // The two times fall in different phases of the blink: the caret shows at 0.2 s and is gone at
  // 0.7 s.
  UiPopulateContext on, off;
  on.unscaledTime = 0.2;
  off.unscaledTime = 0.7;
  std::vector<UiQuad> shown, hidden;
  t->Populate(shown, on);
  t->Populate(hidden, off);
  // Two glyphs and then the caret, which comes last and has no texture.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(hidden.size(), 2u);
  EXPECT_EQ(shown[2].texture, nullptr);
  // Position 1 lies between the letters, so the caret must be right of the left edge of "a" and
  // left of the right edge of "b".
  EXPECT_GT(shown[2].corners[0].x, shown[0].corners[0].x);
  EXPECT_LT(shown[2].corners[0].x, shown[1].corners[2].x);
}

}  // namespace
}  // namespace kp
