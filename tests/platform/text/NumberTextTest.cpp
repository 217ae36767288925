/*
 * Checks number formatting and parsing in both directions, with a dot or a comma as the decimal
 * separator. Tables fix the exact text for chosen values, and a round trip over random bit
 * patterns shows that formatted floats and doubles read back as the same number. The parsing tests
 * also check that a refused text leaves the caller's variable untouched.
 */
#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/math/Random.h"

namespace kp {
namespace {

TEST(NumberText, IntegersInPlainDecimal) {
    EXPECT_EQ(ToText(12), "12");
    EXPECT_EQ(ToText(-7), "-7");
    EXPECT_EQ(ToText(0), "0");
    // The magnitude of the minimum is one more than int can hold, so negating it before printing
    // would overflow.
    EXPECT_EQ(ToText(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(ToText(int64_t{1} << 40), "1099511627776");
}

TEST(NumberText, FloatsInShortestForm) {
    struct Case {
        float value;
        const char* text;
    };
    // The cases mark where the exponent form begins: 1234567 has seven integer digits and stays
    // fixed, while 1e7 has eight and becomes 1E+07. At the small end 0.0001 stays fixed and
    // 0.00001 becomes 1E-05. Exponents carry a sign and at least two digits, and negative zero
    // loses its sign.
    const Case cases[] = {
        {2.0f, "2"},          {1.5f, "1.5"},         {0.1f, "0.1"},          {-0.5f, "-0.5"},
        {100.0f, "100"},      {3.14159274f, "3.1415927"}, {1234567.0f, "1234567"}, {1e7f, "1E+07"},
        {1.5e10f, "1.5E+10"}, {0.0001f, "0.0001"},   {0.00001f, "1E-05"},     {-1.25e-7f, "-1.25E-07"},
        {0.0f, "0"},          {-0.0f, "0"},          {1e38f, "1E+38"},        {16777216.0f, "1.6777216E+07"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.text) << c.text;
    EXPECT_EQ(ToText(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(ToText(std::numeric_limits<float>::infinity()), "Infinity");
    EXPECT_EQ(ToText(-std::numeric_limits<float>::infinity()), "-Infinity");
}

TEST(NumberText, DoublesKeepFifteenIntegerDigitsInFixedForm) {
    EXPECT_EQ(ToText(1712345678.123456), "1712345678.123456");
    EXPECT_EQ(ToText(0.1), "0.1");
    EXPECT_EQ(ToText(2.0), "2");
    // Fifteen integer digits are still written out; 1e15 has sixteen and switches to the exponent
    // form.
    EXPECT_EQ(ToText(123456789012345.0), "123456789012345");
    EXPECT_EQ(ToText(1e15), "1E+15");
    EXPECT_EQ(ToText(1.0 / 3.0), "0.3333333333333333");
}

TEST(NumberText, CommaFormatWritesACommaSeparator) {
    // The format changes the separator alone: whole numbers stay without one, and the exponent
    // part looks the same.
    const NumberFormat comma = NumberFormat::DecimalComma();
    EXPECT_EQ(ToText(1.5f, comma), "1,5");
    EXPECT_EQ(ToText(1712345678.25, comma), "1712345678,25");
    EXPECT_EQ(ToText(2.0f, comma), "2");
    EXPECT_EQ(ToText(1.5e-5f, comma), "1,5E-05");
}

TEST(NumberText, FloatAndDoubleTextReadsBackExactly) {
    // The fixed seed makes a failing value come up again on the next run.
    Random random(21);
    for (NumberFormat format : {NumberFormat::Invariant(), NumberFormat::DecimalComma()}) {
        for (int i = 0; i < 2000; ++i) {
            // Random bit patterns cover every exponent; skip NaN and infinity.
            uint32_t bits = static_cast<uint32_t>(random.NextUInt64());
            float f;
            // Copying the bytes reinterprets the bits without breaking the aliasing rules.
            std::memcpy(&f, &bits, sizeof f);
            // This ends the whole pass, so the double half is skipped with it. About one float
            // pattern in 256 is affected, those with all exponent bits set.
            if (!std::isfinite(f)) continue;
            float back = 0;
            ASSERT_TRUE(TryParseFloat(ToText(f, format), format, back)) << ToText(f, format);
            // Comparing by value lets -0 pass, which is written as "0" and so comes back without
            // its sign.
            ASSERT_EQ(back, f) << ToText(f, format);

            uint64_t bits64 = random.NextUInt64();
            double d;
            std::memcpy(&d, &bits64, sizeof d);
            if (!std::isfinite(d)) continue;
            double backD = 0;
            ASSERT_TRUE(TryParseDouble(ToText(d, format), format, backD)) << ToText(d, format);
            ASSERT_EQ(backD, d) << ToText(d, format);
        }
    }
}

TEST(NumberText, ParseDoubleAcceptsOnlyWholeNumbersInTheFormat) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Range errors are treated differently at the two ends: 1e-400 underflows to 0 and is
    // accepted, while 1e400 is refused and infinity has to be spelled out. Spaces, digit grouping,
    // hex and an exponent without digits are refused as well.
    const Case dotCases[] = {
        {"1.5", true, 1.5},     {"-1.5", true, -1.5},   {"+2", true, 2},          {".5", true, 0.5},
        {"5.", true, 5},        {"1e3", true, 1000},    {"1.5E-3", true, 0.0015}, {"007", true, 7},
        {"1e-400", true, 0},    {"Infinity", true, INFINITY},
        {"", false, 0},         {"abc", false, 0},      {"1.5x", false, 0},       {" 1.5", false, 0},
        {"1.5 ", false, 0},     {"1,5", false, 0},      {"1.2.3", false, 0},      {"e5", false, 0},
        {"1e", false, 0},       {"1e+", false, 0},      {"--1", false, 0},        {"+", false, 0},
        {".", false, 0},        {"1,000.5", false, 0},  {"1e400", false, 0},      {"0x10", false, 0},
        {"nan", false, 0},
    };
    for (const Case& c : dotCases) {
        // No case expects -99, so finding it afterwards proves that a refused text wrote nothing.
        double value = -99;
        EXPECT_EQ(TryParseDouble(c.text, NumberFormat::Invariant(), value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : -99) << '"' << c.text << '"';
    }
    // NaN is unequal even to itself, so it cannot go through the table's comparison.
    double nan = 0;
    EXPECT_TRUE(TryParseDouble("NaN", NumberFormat::Invariant(), nan));
    EXPECT_TRUE(std::isnan(nan));

    const NumberFormat comma = NumberFormat::DecimalComma();
    double value = 0;
    EXPECT_TRUE(TryParseDouble("1,5", comma, value));
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(TryParseDouble("-3,25e2", comma, value));
    EXPECT_EQ(value, -325.0);
    // With a comma format the dot is neither a separator nor accepted for grouping. Both calls
    // fail, and value keeps the -325 of the last success.
    EXPECT_FALSE(TryParseDouble("1.5", comma, value));
    EXPECT_FALSE(TryParseDouble("1.000,5", comma, value));
    EXPECT_EQ(value, -325.0);
}

TEST(NumberText, ParseFloatRejectsWhatAFloatCannotHold) {
    float f = 0;
    EXPECT_TRUE(TryParseFloat("0.1", {}, f));
    EXPECT_EQ(f, 0.1f);
    // 1e39 would fit a double but lies above the largest float, about 3.4e38. It is refused
    // instead of becoming infinity, and f keeps its earlier value.
    EXPECT_FALSE(TryParseFloat("1e39", {}, f));
    EXPECT_EQ(f, 0.1f);
}

TEST(NumberText, ParseInt32) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Both limits are tried along with the first value beyond each. The twenty-digit case would
    // overflow even a 64-bit accumulator, so the range has to be checked while digits are read or
    // by a parser that reports overflow.
    const Case cases[] = {
        {"0", true, 0},
        {"12", true, 12},
        {"+12", true, 12},
        {"-12", true, -12},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"12a", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.0", false, 0},
        {"1e3", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        int value = -99;
        EXPECT_EQ(TryParseInt32(c.text, value), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(value, c.ok ? c.value : -99) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace kp
