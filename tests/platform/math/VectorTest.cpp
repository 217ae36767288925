/*
 * Pins down the arithmetic and the edge cases of the 3D and 2D vector types with small
 * hand-computed inputs. Results that pass through a square root or trigonometry are mostly
 * compared within a tolerance, the rest with the types' own equality. Degenerate input gets its
 * own checks: zero vectors, coincident points, opposite directions and interpolation factors
 * outside 0 to 1. The damping test differs in that it runs the vector form beside the scalar one
 * and compares them step by step.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/math/ApproxMatchers.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace kp {
namespace {

constexpr float kTol = 1e-5f;

TEST(Vec3, ArithmeticAndIndexing) {
    Vec3 a{1, 2, 3};
    Vec3 b{4, -5, 6};
    EXPECT_EQ(a + b, Vec3(5, -3, 9));
    EXPECT_EQ(a - b, Vec3(-3, 7, -3));
    EXPECT_EQ(-a, Vec3(-1, -2, -3));
    EXPECT_EQ(a * 2.0f, Vec3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vec3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vec3(2, -2.5f, 3));
    Vec3 c = a;
    c += b;
    c -= Vec3::one;
    c *= 2.0f;
    c /= 4.0f;
    // Traced from a + b = (5, -3, 9): minus one is (4, -4, 8), doubled is (8, -8, 16), and a
    // quarter of that is (2, -2, 4).
    EXPECT_EQ(c, Vec3(2, -2, 4));
    c[1] = 7.0f;
    EXPECT_EQ(c[0], 2.0f);
    EXPECT_EQ(c[1], 7.0f);
    EXPECT_EQ(c[2], 4.0f);
    EXPECT_NE(a, b);
    EXPECT_EQ(Vec3::Scale(a, b), Vec3(4, -10, 18));
    EXPECT_EQ(Vec3::Min(a, b), Vec3(1, -5, 3));
    EXPECT_EQ(Vec3::Max(a, b), Vec3(4, 2, 6));
    // Being static_asserts, these also require the constants, operators and Dot to stay usable in
    // constant expressions; losing constexpr breaks the build.
    static_assert(Vec3::up + Vec3::down == Vec3::zero);
    static_assert(Vec3::Dot(Vec3::right, Vec3::forward) == 0.0f);
}

TEST(Vec3, CrossIsLeftHanded) {
    EXPECT_EQ(Vec3::Cross(Vec3::right, Vec3::up), Vec3::forward);
    EXPECT_EQ(Vec3::Cross(Vec3::up, Vec3::forward), Vec3::right);
    EXPECT_EQ(Vec3::Cross(Vec3::forward, Vec3::right), Vec3::up);
    // Swapping the operands flips the sign, so up x right gives back where right x up gave
    // forward.
    EXPECT_EQ(Vec3::Cross(Vec3::up, Vec3::right), Vec3::back);
}

TEST(Vec3, NormalizedKeepsTinyVectorsAtZero) {
    EXPECT_VEC3_NEAR(Vec3(3, 4, 0).normalized(), Vec3(0.6f, 0.8f, 0), kTol);
    // A length of 1e-6 collapses to zero while 2e-5 below still normalizes, so the cutoff must
    // stay between the two.
    EXPECT_EQ(Vec3(1e-6f, 0, 0).normalized(), Vec3::zero);
    EXPECT_EQ(Vec3::zero.normalized(), Vec3::zero);
    EXPECT_VEC3_NEAR(Vec3(2e-5f, 0, 0).normalized(), Vec3::right, kTol);
    Vec3 v{0, -10, 0};
    v.Normalize();
    EXPECT_EQ(v, Vec3::down);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).magnitude(), 3.0f);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).sqrMagnitude(), 9.0f);
    EXPECT_FLOAT_EQ(Vec3::Distance(Vec3(1, 1, 1), Vec3(2, 3, 3)), 3.0f);
}

TEST(Vec3, AngleAndSignedAngle) {
    EXPECT_NEAR(Vec3::Angle(Vec3::right, Vec3::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle(Vec3::right, Vec3(1, 1, 0)), 45.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::back), 180.0f, 1e-4f);
    // A zero vector has no direction, and the angle is defined as 0 instead of NaN from a division
    // by zero length.
    EXPECT_EQ(Vec3::Angle(Vec3::zero, Vec3::up), 0.0f);
    // Parallel vectors of different length must give exactly 0. A cosine rounded slightly above 1
    // would turn acos into NaN if it were not clamped.
    EXPECT_EQ(Vec3::Angle(Vec3(5, 0, 0), Vec3(0.5f, 0, 0)), 0.0f);
    // The sign follows the axis: forward x right points along up, so the turn is positive, and the
    // turn to left is negative.
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::left, Vec3::up), -90.0f, 1e-4f);
}

TEST(Vec3, LerpClampsAndMoveTowardsNeverPasses) {
    Vec3 a{0, 0, 0}, b{10, 20, 30};
    EXPECT_EQ(Vec3::Lerp(a, b, 0.5f), Vec3(5, 10, 15));
    // The factor is clamped, so 3 acts as 1 and -1 as 0. LerpUnclamped extrapolates instead: a + 2
    // * (b - a).
    EXPECT_EQ(Vec3::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(Vec3::Lerp(a, b, -1.0f), a);
    EXPECT_EQ(Vec3::LerpUnclamped(a, b, 2.0f), Vec3(20, 40, 60));

    // The target is 5 away, so a step of 1 covers a fifth of (3, 4, 0). Steps of 5 and 50 both
    // land on the target.
    EXPECT_VEC3_NEAR(Vec3::MoveTowards(Vec3::zero, Vec3(3, 4, 0), 1.0f), Vec3(0.6f, 0.8f, 0), kTol);
    EXPECT_EQ(Vec3::MoveTowards(Vec3::zero, Vec3(3, 4, 0), 5.0f), Vec3(3, 4, 0));
    EXPECT_EQ(Vec3::MoveTowards(Vec3::zero, Vec3(3, 4, 0), 50.0f), Vec3(3, 4, 0));
    // Start and target coincide, so there is no direction to divide out and the point must stay
    // put.
    EXPECT_EQ(Vec3::MoveTowards(Vec3::one, Vec3::one, 1.0f), Vec3::one);
    // A negative step moves away from the target.
    EXPECT_VEC3_NEAR(Vec3::MoveTowards(Vec3::zero, Vec3(3, 4, 0), -1.0f), Vec3(-0.6f, -0.8f, 0), kTol);
}

TEST(Vec3, SlerpTurnsDirectionAndLerpsLength) {
    Vec3 mid = Vec3::Slerp(Vec3::right, Vec3::forward * 3.0f, 0.5f);
    // Lengths 1 and 3 average to 2 at the midpoint, while the 90 degree turn is halved to 45
    // separately.
    EXPECT_NEAR(mid.magnitude(), 2.0f, 1e-5f);
    EXPECT_NEAR(Vec3::Angle(mid, Vec3::right), 45.0f, 1e-3f);
    EXPECT_NEAR(Vec3::Angle(mid, Vec3::forward), 45.0f, 1e-3f);
    EXPECT_VEC3_NEAR(Vec3::Slerp(Vec3::right, Vec3::up, 2.0f), Vec3::up, kTol);
    // Twice the 90 degree turn from right to up is 180 degrees, which ends at left.
    EXPECT_VEC3_NEAR(Vec3::SlerpUnclamped(Vec3::right, Vec3::up, 2.0f), Vec3::left, kTol);

    // Opposite directions still turn through some perpendicular.
    Vec3 half = Vec3::Slerp(Vec3::right, Vec3::left, 0.5f);
    EXPECT_NEAR(half.magnitude(), 1.0f, 1e-5f);
    // A zero dot product accepts whichever perpendicular the implementation picks.
    EXPECT_NEAR(Vec3::Dot(half, Vec3::right), 0.0f, 1e-5f);

    // A zero end falls back to a straight lerp.
    EXPECT_VEC3_NEAR(Vec3::Slerp(Vec3::zero, Vec3(0, 4, 0), 0.25f), Vec3(0, 1, 0), kTol);
}

TEST(Vec3, ProjectionsAndReflect) {
    Vec3 v{3, 4, 5};
    // The axis need not be unit length: dot 8 over squared length 4 scales (0, 2, 0) by 2.
    EXPECT_VEC3_NEAR(Vec3::Project(v, Vec3(0, 2, 0)), Vec3(0, 4, 0), kTol);
    EXPECT_VEC3_NEAR(Vec3::ProjectOnPlane(v, Vec3(0, 2, 0)), Vec3(3, 0, 5), kTol);
    // With a zero axis the projection is zero and the plane part is all of v, so the two parts
    // still add up to v.
    EXPECT_EQ(Vec3::Project(v, Vec3::zero), Vec3::zero);
    EXPECT_EQ(Vec3::ProjectOnPlane(v, Vec3::zero), v);
    EXPECT_VEC3_NEAR(Vec3::Reflect(Vec3(1, -1, 0), Vec3::up), Vec3(1, 1, 0), kTol);
    EXPECT_VEC3_NEAR(Vec3::ClampMagnitude(Vec3(0, 0, 10), 2.0f), Vec3(0, 0, 2), kTol);
    EXPECT_EQ(Vec3::ClampMagnitude(Vec3(0, 0, 1), 2.0f), Vec3(0, 0, 1));
}

TEST(Vec3, SmoothDampMatchesTheScalarSpringAlongTheWay) {
    // Along one direction the vector spring is the scalar spring applied to
    // the distance, max speed and overshoot guard included.
    const Vec3 dir = Vec3(3, 0, 4).normalized();
    for (float maxSpeed : {Mathf::Infinity, 2.0f}) {
        SCOPED_TRACE(maxSpeed);
        Vec3 pos = Vec3::zero;
        Vec3 vel = Vec3::zero;
        float s = 0.0f;
        float sv = 0.0f;
        for (int i = 0; i < 120; ++i) {
            // The velocity is passed by reference and carries the spring's state from step to
            // step, as sv does for the scalar. Resetting either inside the loop would break the
            // comparison.
            pos = Vec3::SmoothDamp(pos, dir * 10.0f, vel, 0.5f, maxSpeed, 1.0f / 30.0f);
            s = Mathf::SmoothDamp(s, 10.0f, sv, 0.5f, maxSpeed, 1.0f / 30.0f);
            ASSERT_PRED_FORMAT3(::kp::testing::Vec3Near, pos, dir * s, 1e-4f) << "step " << i;
        }
    }
}

TEST(Vec2, BasicsAngleAndConversions) {
    EXPECT_EQ(Vec2(1, 2) + Vec2(3, 4), Vec2(4, 6));
    EXPECT_EQ(2.0f * Vec2(1, 2) - Vec2::one, Vec2(1, 3));
    EXPECT_EQ(-Vec2::up, Vec2::down);
    EXPECT_EQ(Vec2::Scale(Vec2(2, 3), Vec2(4, 5)), Vec2(8, 15));
    EXPECT_VEC2_NEAR(Vec2(0, 5).normalized(), Vec2::up, kTol);
    EXPECT_EQ(Vec2(1e-6f, 0).normalized(), Vec2::zero);
    EXPECT_NEAR(Vec2::Angle(Vec2::right, Vec2::up), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec2::SignedAngle(Vec2::right, Vec2::up), 90.0f, 1e-4f);
    // Counterclockwise is positive in 2D, so up to right is -90. Perpendicular below turns the
    // same way.
    EXPECT_NEAR(Vec2::SignedAngle(Vec2::up, Vec2::right), -90.0f, 1e-4f);
    EXPECT_EQ(Vec2::Perpendicular(Vec2::right), Vec2::up);
    EXPECT_EQ(Vec2::MoveTowards(Vec2::zero, Vec2(0, 10), 4.0f), Vec2(0, 4));
    EXPECT_EQ(Vec2::Lerp(Vec2::zero, Vec2(2, 4), 0.5f), Vec2(1, 2));
    EXPECT_FLOAT_EQ(Vec2::Distance(Vec2::zero, Vec2(3, 4)), 5.0f);
    EXPECT_EQ(ToVec2(Vec3(1, 2, 3)), Vec2(1, 2));
    EXPECT_EQ(ToVec3(Vec2(1, 2)), Vec3(1, 2, 0));
    EXPECT_EQ(ToVec3(Vec2(1, 2), 5.0f), Vec3(1, 2, 5));
}

TEST(VectorPrinting, ShowsComponents) {
    std::ostringstream os;
    os << Vec3(1, 2.5f, -3) << ' ' << Vec2(4, 5);
    EXPECT_EQ(os.str(), "(1, 2.5, -3) (4, 5)");
}

}  // namespace
}  // namespace kp
