/*
 * Exercises rays, axis-aligned boxes, Bezier curves and Catmull-Rom splines with small shapes
 * whose answers can be worked out by hand. The box tests share a fixture, and the ray tests feed
 * into them, because hit distances depend on a ray's direction having unit length. The curve tests
 * check single points first, then the sample counts and layout of whole paths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/math/ApproxMatchers.h"
#include "platform/math/Bezier.h"
#include "platform/math/Bounds.h"
#include "platform/math/CatmullRom.h"
#include "platform/math/Ray.h"

namespace kp {
namespace {

TEST(Ray, NormalisesItsDirection) {
    Ray ray{Vec3(1, 2, 3), Vec3(0, 0, 5)};
    EXPECT_EQ(ray.direction, Vec3::forward);
    // Distance is in world units because the direction is unit length: 3 + 2 = 5 in z, not 3 + 2 *
    // 5.
    EXPECT_EQ(ray.GetPoint(2.0f), Vec3(1, 2, 5));
    EXPECT_EQ(Ray(Vec3::zero, Vec3::zero).direction, Vec3::zero);
}

// GoogleTest builds a new fixture for each test, so growing the box in one test does not affect
// another.
class UnitBox : public ::testing::Test {
protected:
    // The constructor takes the centre and the full size, not two corners.
    Bounds box{Vec3(1, 1, 1), Vec3(2, 2, 2)};  // from (0,0,0) to (2,2,2)
};

TEST_F(UnitBox, ContainsIncludesTheFaces) {
    EXPECT_EQ(box.min(), Vec3(0, 0, 0));
    EXPECT_EQ(box.max(), Vec3(2, 2, 2));
    EXPECT_EQ(box.size(), Vec3(2, 2, 2));
    EXPECT_TRUE(box.Contains(Vec3(1, 1, 1)));
    EXPECT_TRUE(box.Contains(Vec3(2, 0, 1)));
    EXPECT_FALSE(box.Contains(Vec3(2.001f, 1, 1)));
    EXPECT_FALSE(box.Contains(Vec3(1, -0.001f, 1)));
}

TEST_F(UnitBox, ClosestPointAndDistance) {
    EXPECT_EQ(box.ClosestPoint(Vec3(0.5f, 1.5f, 1)), Vec3(0.5f, 1.5f, 1));
    // Each axis is clamped by itself: 5 becomes 2, 1 stays and -3 becomes 0. The offset (3, 0, -3)
    // gives the squared distance 9 + 9 = 18.
    EXPECT_EQ(box.ClosestPoint(Vec3(5, 1, -3)), Vec3(2, 1, 0));
    EXPECT_FLOAT_EQ(box.SqrDistance(Vec3(5, 1, -3)), 18.0f);
    EXPECT_EQ(box.SqrDistance(Vec3(1, 1, 1)), 0.0f);
}

TEST_F(UnitBox, EncapsulateAndExpand) {
    box.Encapsulate(Vec3(-1, 4, 1));
    EXPECT_EQ(box.min(), Vec3(-1, 0, 0));
    EXPECT_EQ(box.max(), Vec3(2, 4, 2));
    box.Encapsulate(Vec3(0, 1, 1));  // inside: unchanged
    EXPECT_EQ(box.max(), Vec3(2, 4, 2));
    // The added box spans (-1,-1,9) to (1,1,11), so only the z maximum grows.
    box.Encapsulate(Bounds(Vec3(0, 0, 10), Vec3(2, 2, 2)));
    EXPECT_EQ(box.max(), Vec3(2, 4, 11));
    Bounds small{Vec3::zero, Vec3(2, 2, 2)};
    // The amount is added to the full size, not to each side: 2 + 2 = 4.
    small.Expand(2.0f);
    EXPECT_EQ(small.size(), Vec3(4, 4, 4));
}

TEST_F(UnitBox, IntersectsAndRayHits) {
    EXPECT_TRUE(box.Intersects(Bounds(Vec3(3, 1, 1), Vec3(2, 2, 2))));  // touching faces
    EXPECT_FALSE(box.Intersects(Bounds(Vec3(3.5f, 1, 1), Vec3(2, 2, 2))));

    // Starts at a value no hit can return, so a result that was not written would show.
    float distance = -1;
    EXPECT_TRUE(box.IntersectRay(Ray(Vec3(1, 1, -5), Vec3::forward), distance));
    EXPECT_FLOAT_EQ(distance, 5.0f);
    // A ray that starts inside hits at distance 0. Its z direction is zero, which must not be
    // divided by carelessly.
    EXPECT_TRUE(box.IntersectRay(Ray(Vec3(1, 1, 1), Vec3(1, 1, 0)), distance));
    EXPECT_EQ(distance, 0.0f);
    EXPECT_FALSE(box.IntersectRay(Ray(Vec3(1, 1, -5), Vec3::back), distance));
    EXPECT_FALSE(box.IntersectRay(Ray(Vec3(3, 1, -5), Vec3::forward), distance));  // parallel, outside
    // The ray meets the corner (0,0,0) after sqrt(3) units.
    EXPECT_TRUE(box.IntersectRay(Ray(Vec3(-1, -1, -1), Vec3(1, 1, 1)), distance));
    EXPECT_NEAR(distance, 1.7320508f, 1e-5f);
}

TEST(Bezier, QuadraticIsUnclampedAndPassesItsEnds) {
    Vec3 p0{0, 0, 0}, c0{1, 2, 0}, p1{2, 0, 0};
    EXPECT_EQ(QuadraticBezier(p0, c0, p1, 0.0f), p0);
    EXPECT_EQ(QuadraticBezier(p0, c0, p1, 1.0f), p1);
    // The weights at 0.5 are 0.25, 0.5 and 0.25, so y = 0.5 * 2 = 1.
    EXPECT_VEC3_NEAR(QuadraticBezier(p0, c0, p1, 0.5f), Vec3(1, 1, 0), 1e-6f);
    // t = 2: (1-t)^2 = 1, 2t(1-t) = -4, t^2 = 4.
    EXPECT_VEC3_NEAR(QuadraticBezier(p0, c0, p1, 2.0f), Vec3(4, -8, 0), 1e-5f);
    EXPECT_VEC3_NEAR(CubicBezier(p0, Vec3(0, 1, 0), Vec3(2, 1, 0), p1, 0.5f), Vec3(1, 0.75f, 0), 1e-6f);
}

TEST(CatmullRom, PointInterpolatesTheInnerPair) {
    Vec3 p0{-1, 3, 0}, p1{0, 0, 0}, p2{2, 1, 0}, p3{5, -2, 1};
    EXPECT_VEC3_NEAR(CatmullRomPoint(0.0f, p0, p1, p2, p3), p1, 1e-6f);
    EXPECT_VEC3_NEAR(CatmullRomPoint(1.0f, p0, p1, p2, p3), p2, 1e-6f);
    // Evenly spaced points on a line give uniform motion along it.
    Vec3 a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0}, d{3, 0, 0};
    EXPECT_VEC3_NEAR(CatmullRomPoint(0.25f, a, b, c, d), Vec3(1.25f, 0, 0), 1e-6f);
    // The tangent at p1 is (p2 - p0) / 2: a small step moves that way.
    float h = 1e-3f;
    Vec3 slope = (CatmullRomPoint(h, p0, p1, p2, p3) - p1) / h;
    // The expected slope is (1.5, -1, 0). The curve's second-order term adds about 0.006 in y at
    // this step, hence the wide tolerance.
    EXPECT_VEC3_NEAR(slope, (p2 - p0) * 0.5f, 1e-2f);
}

TEST(CatmullRom, OpenAndClosedPaths) {
    std::vector<Vec3> points{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    std::vector<Vec3> open = CatmullRomPath(points, 4, false);
    // Two segments of 4 samples plus the final point make 9; sample 4 opens the second segment.
    ASSERT_EQ(open.size(), 9u);
    EXPECT_VEC3_NEAR(open.front(), points[0], 1e-6f);
    EXPECT_VEC3_NEAR(open[4], points[1], 1e-6f);
    EXPECT_EQ(open.back(), points[2]);

    std::vector<Vec3> square{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<Vec3> closed = CatmullRomPath(square, 2, true);
    // Four segments of 2 samples; the first point is not repeated at the end.
    ASSERT_EQ(closed.size(), 8u);
    for (size_t i = 0; i < square.size(); ++i) EXPECT_VEC3_NEAR(closed[i * 2], square[i], 1e-6f);
    // The closing segment bulges symmetrically between the last and first points.
    EXPECT_NEAR(closed[7].z, 0.5f, 1e-6f);
    // The outer neighbours both lie at x = 1 with weight -1/16 each, so x is -0.125.
    EXPECT_LT(closed[7].x, 0.0f);

    std::vector<Vec3> single{{4, 5, 6}};
    EXPECT_EQ(CatmullRomPath(single, 8, false), single);
    EXPECT_TRUE(CatmullRomPath({}, 8, true).empty());
}

}  // namespace
}  // namespace kp
