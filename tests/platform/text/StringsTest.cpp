/*
 * Checks the small text helpers: splitting and joining, case, replacing, searching, trimming and
 * counting UTF-16 units of UTF-8 text, mostly at edges such as empty or malformed input. A last
 * test compares the wall clock with the system's time.
 */
#include "platform/text/Strings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/text/WallClock.h"

namespace kp {
namespace {

using Pieces = std::vector<std::string>;

TEST(Strings, SplitKeepsEveryEmptyPiece) {
    // There is one piece more than there are separators: "a,b," has two commas and gives three
    // pieces, and an empty text gives one empty piece.
    EXPECT_EQ(Split("a,b,", ','), (Pieces{"a", "b", ""}));
    EXPECT_EQ(Split("", ','), (Pieces{""}));
    EXPECT_EQ(Split(",,", ','), (Pieces{"", "", ""}));
    EXPECT_EQ(Split("abc", ','), (Pieces{"abc"}));
    EXPECT_EQ(Split(",a", ','), (Pieces{"", "a"}));
    EXPECT_EQ(Split("1|2|3", '|'), (Pieces{"1", "2", "3"}));
    EXPECT_EQ(Join(Split("a,b,", ','), ","), "a,b,");
    EXPECT_EQ(Join({}, ","), "");
}

TEST(Strings, CaseAndReplace) {
    EXPECT_EQ(ToLower("Stage_7_CITY"), "stage_7_city");
    EXPECT_EQ(ToLower("\xC3\x9C"), "\xC3\x9C");  // non-ASCII bytes pass through
    EXPECT_EQ(ToUpper("abc1"), "ABC1");

    EXPECT_EQ(Replace("1712345678.5", ".", ","), "1712345678,5");
    EXPECT_EQ(Replace("a.b.c", ".", ""), "abc");
    // The scan goes left to right and resumes after each match: the first two letters become b and
    // the third stays.
    EXPECT_EQ(Replace("aaa", "aa", "b"), "ba");
    // An empty search text matches nothing here, although Contains finds it in any text.
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    EXPECT_EQ(Replace("abc", "z", "x"), "abc");
    // Inserted text is not searched again; otherwise this replacement would never end.
    EXPECT_EQ(Replace("x", "x", "xx"), "xx");
}

TEST(Strings, SearchAndTrim) {
    EXPECT_TRUE(Contains("Event Sended: x", "Sended"));
    EXPECT_FALSE(Contains("abc", "abd"));
    EXPECT_TRUE(Contains("abc", ""));
    EXPECT_TRUE(Contains("a,b", ','));
    EXPECT_TRUE(StartsWith("stage_1", "stage_"));
    // A prefix longer than the text must give false without reading past the end.
    EXPECT_FALSE(StartsWith("st", "stage"));
    EXPECT_TRUE(EndsWith("file.json", ".json"));
    EXPECT_FALSE(EndsWith("json", ".json"));
    EXPECT_EQ(Trim("  \tx y\n "), "x y");
    EXPECT_EQ(Trim("   "), "");
}

TEST(Strings, Utf16LengthCountsCodeUnits) {
    struct Case {
        const char* text;
        int units;
    };
    // Code points above U+FFFF take two units, so the emoji between two letters gives 1 + 2 + 1 =
    // 4.
    const Case cases[] = {
        {"", 0},
        {"hello", 5},
        {"h\xC3\xA9llo", 5},                // é: 2 bytes, 1 unit
        {"\xE2\x82\xAC", 1},                // €: 3 bytes, 1 unit
        {"\xF0\x9F\x98\x80", 2},            // emoji: a surrogate pair
        {"a\xF0\x9F\x98\x80z", 4},
        {"\xFF", 1},                        // invalid byte
        {"\xE2\x82", 2},                    // truncated sequence: each byte replaced
        {"\xC0\xAF", 2},                    // overlong encoding is malformed
        {"\xED\xA0\x80", 3},                // an encoded surrogate is malformed
    };
    for (const Case& c : cases) EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
}

TEST(WallClock, FollowsTheSystemClockWithFraction) {
    double before = static_cast<double>(std::time(nullptr));
    double now = UnixTimeSeconds();
    EXPECT_GE(now, before);
    // std::time drops the fraction, so now may already be almost a second ahead; the rest of the
    // two seconds allows for delay.
    EXPECT_LT(now, before + 2.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double later = UnixTimeSeconds();
    // A clock that counted whole seconds would usually show no difference here. The bound sits a
    // little under the 5 ms sleep to leave some slack.
    EXPECT_GT(later - now, 0.004);
    EXPECT_LT(later - now, 1.0);
}

}  // namespace
}  // namespace kp
