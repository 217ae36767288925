/*
 * Checks the seeded generator through its output alone: repeatable sequences, range limits and the
 * shape of its distributions. The seeds are fixed, so a statistical check repeats its verdict from
 * run to run until the algorithm changes, and its tolerance spans several standard deviations.
 */
#include "platform/math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace kp {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool anyDifferent = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t x = a.NextUInt64();
        EXPECT_EQ(x, b.NextUInt64());
        // The right side of |= is evaluated on each pass, so c advances in step with a and b.
        anyDifferent |= x != c.NextUInt64();
    }
    EXPECT_TRUE(anyDifferent);

    Random r(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(r.Range(0, 1000));
    r.Seed(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.Range(0, 1000), first[static_cast<size_t>(i)]);
}

TEST(Random, IntegerRangeExcludesTheUpperBound) {
    Random r(1);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 20000; ++i) {
        int v = r.Range(0, 101);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 100);
        sawMin |= v == 0;
        sawMax |= v == 100;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);

    for (int i = 0; i < 100; ++i) {
        int v = r.Range(-3, -1);
        ASSERT_TRUE(v == -3 || v == -2) << v;
    }
    // A range of width one can give just its lower bound. Empty (5, 5) and reversed (5, 3) ranges
    // return the first argument.
    EXPECT_EQ(r.Range(0, 1), 0);
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 3), 5);
    for (int i = 0; i < 100; ++i) {
        // The width here is 2^32 - 1, which overflows int, so Range has to compute it in a wider
        // or unsigned type.
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, IntegerRangeIsUniform) {
    Random r(99);
    int counts[10] = {};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) ++counts[r.Range(0, 10)];
    for (int c : counts) {
        // Each bucket expects 10000 draws with a standard deviation near 95, so the 9500 to 10500
        // band is about five deviations either way.
        EXPECT_GT(c, draws / 10 * 95 / 100);
        EXPECT_LT(c, draws / 10 * 105 / 100);
    }
}

TEST(Random, FloatRangeStaysInsideBothEnds) {
    Random r(5);
    float lowest = 10.0f, highest = -10.0f;
    double sum = 0;
    const int draws = 50000;
    for (int i = 0; i < draws; ++i) {
        float v = r.Range(-2.0f, 3.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 3.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        sum += v;
    }
    // The outer 0.01 of a 5-wide range should receive about 100 of the 50000 draws.
    EXPECT_LT(lowest, -1.99f);
    EXPECT_GT(highest, 2.99f);
    EXPECT_NEAR(sum / draws, 0.5, 0.05);
    // Ends in either order, and equal ends.
    for (int i = 0; i < 1000; ++i) {
        float v = r.Range(0.3f, 0.1f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.3f);
    }
    EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
    for (int i = 0; i < 1000; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, GeometricDraws) {
    Random r(12);
    float farthestInCircle = 0;
    for (int i = 0; i < 5000; ++i) {
        Vec2 c = r.InsideUnitCircle();
        ASSERT_LE(c.magnitude(), 1.0f + 1e-6f);
        farthestInCircle = std::max(farthestInCircle, c.magnitude());
        Vec3 s = r.InsideUnitSphere();
        ASSERT_LE(s.magnitude(), 1.0f + 1e-6f);
        ASSERT_NEAR(r.OnUnitSphere().magnitude(), 1.0f, 1e-5f);
        Quat q = r.RandomRotation();
        ASSERT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
    }
    EXPECT_GT(farthestInCircle, 0.99f);

    // Points on the sphere cover every octant about equally.
    int octants[8] = {};
    for (int i = 0; i < 16000; ++i) {
        Vec3 p = r.OnUnitSphere();
        // The three comparisons act as bits: signs (+, -, +) give 1 + 0 + 4 = octant 5.
        ++octants[(p.x > 0) + 2 * (p.y > 0) + 4 * (p.z > 0)];
    }
    for (int c : octants) {
        EXPECT_GT(c, 1800);
        EXPECT_LT(c, 2200);
    }
    // A uniform disc puts a quarter of its points within radius 0.5.
    int inner = 0;
    // Area grows with the square of the radius, 0.5 * 0.5 = 0.25. Drawing the radius uniformly
    // would put half the points inside.
    for (int i = 0; i < 20000; ++i) inner += r.InsideUnitCircle().magnitude() < 0.5f;
    EXPECT_NEAR(inner / 20000.0, 0.25, 0.02);
}

TEST(Random, CoinLandsBothWays) {
    Random r(3);
    int heads = 0;
    for (int i = 0; i < 10000; ++i) heads += r.Coin();
    EXPECT_GT(heads, 4700);
    EXPECT_LT(heads, 5300);
}

}  // namespace
}  // namespace kp
