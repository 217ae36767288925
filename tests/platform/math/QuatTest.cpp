/*
 * Fixes the rotation conventions of Quat: axis directions, Euler order, look rotations, shortest
 * arcs, interpolation and normalisation. Simple quarter turns give answers that can be followed by
 * hand, and loops over random rotations then test the same rules through properties, such as a
 * round trip or a rotated axis. Tests compare components where the sign is known and compare
 * rotations elsewhere, because q and -q turn vectors alike. Degenerate inputs, such as zero
 * vectors and parallel or opposite directions, have exact or separately stated results.
 */
#include "platform/math/Quat.h"

#include <gtest/gtest.h>

#include "platform/math/ApproxMatchers.h"
#include "platform/math/Mat4.h"
#include "platform/math/Random.h"

namespace kp {
namespace {

constexpr float kTol = 1e-5f;

TEST(QuatEuler, SingleAxesMatchTheEngineConvention) {
    // A positive y angle turns forward to the right, and a positive x angle tips forward down.
    EXPECT_VEC3_NEAR(Quat::Euler(0, 90, 0) * Vec3::forward, Vec3::right, kTol);
    EXPECT_VEC3_NEAR(Quat::Euler(90, 0, 0) * Vec3::forward, Vec3::down, kTol);
    EXPECT_VEC3_NEAR(Quat::Euler(0, 0, 90) * Vec3::right, Vec3::up, kTol);
    EXPECT_VEC3_NEAR(Quat::Euler(0, 0, 90) * Vec3::up, Vec3::left, kTol);
    EXPECT_VEC3_NEAR(Quat::Euler(0, -90, 0) * Vec3::forward, Vec3::left, kTol);
    EXPECT_VEC3_NEAR(Quat::Euler(Vec3(0, 180, 0)) * Vec3::right, Vec3::left, kTol);
    // A quaternion stores the half angle: 90 degrees about y gives y = sin 45 and w = cos 45, both
    // 0.7071.
    EXPECT_QUAT_NEAR(Quat::Euler(0, 90, 0), Quat(0, 0.70710678f, 0, 0.70710678f), kTol);
}

TEST(QuatEuler, AppliesZThenXThenY) {
    // Quarter turns only swap axes, so the expected vectors need no trigonometry, and a wrong
    // order lands on a clearly different axis.
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;  // rotated by hand: z first, then x, then y
    };
    const Case cases[] = {
        // x 90 sends forward down; y about down changes nothing.
        {{90, 90, 0}, Vec3::forward, Vec3::down},
        // x leaves right alone; y 90 sends right back.
        {{90, 90, 0}, Vec3::right, Vec3::back},
        // z 90 sends right up; y about up changes nothing.
        {{0, 90, 90}, Vec3::right, Vec3::up},
        // z: right -> up; x 90: up -> forward.
        {{90, 0, 90}, Vec3::right, Vec3::forward},
        // z: up -> left; x: left stays; y 90: left -> forward.
        {{90, 90, 90}, Vec3::up, Vec3::forward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Euler" << c.euler << " * " << c.input);
        EXPECT_VEC3_NEAR(Quat::Euler(c.euler) * c.input, c.expected, kTol);
    }
}

TEST(QuatEuler, EqualsTheProductOfAxisRotations) {
    Random random(7);
    for (int i = 0; i < 50; ++i) {
        Vec3 e{random.Range(-360.0f, 360.0f), random.Range(-360.0f, 360.0f), random.Range(-360.0f, 360.0f)};
        // The rightmost factor acts first, so y * x * z means z, then x, then y. Swapping factors
        // would still pass the single-axis tests.
        Quat composed = Quat::AngleAxis(e.y, Vec3::up) * Quat::AngleAxis(e.x, Vec3::right) *
                        Quat::AngleAxis(e.z, Vec3::forward);
        EXPECT_SAME_ROTATION(Quat::Euler(e), composed, 1e-6f);
    }
}

TEST(QuatEuler, EulerAnglesReadBackInZeroTo360) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    // Negative angles read back with 360 added: -10 becomes 350. Several Euler triples can name
    // one rotation, so the output triple may differ entirely from the input.
    const Case cases[] = {
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 200, 300}, {10, 200, 300}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        // Beyond 90 the same rotation reads with x folded back.
        {{100, 0, 0}, {80, 180, 180}},
        // Gimbal lock: the whole turn about the vertical is read as y;
        // at x = 90, z = 20 undoes 20 degrees of y.
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 0, 0}, {270, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Euler" << c.in);
        Vec3 read = Quat::Euler(c.in).eulerAngles();
        // Reading angles back loses precision near x = 90, where the arcsine is steep; the
        // rotation itself is therefore held to a much tighter bound on the next line.
        EXPECT_VEC3_NEAR(read, c.out, 2e-3f);
        EXPECT_SAME_ROTATION(Quat::Euler(read), Quat::Euler(c.in), 1e-6f);
    }
}

TEST(QuatEuler, RoundTripOfRandomRotations) {
    Random random(11);
    for (int i = 0; i < 200; ++i) {
        Quat q = random.RandomRotation();
        Vec3 e = q.eulerAngles();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(e[axis], 0.0f);
            // The upper bound is strict: a tiny negative angle plus 360 can round to 360 in single
            // precision and would fail here.
            EXPECT_LT(e[axis], 360.0f);
        }
        EXPECT_SAME_ROTATION(Quat::Euler(e), q, 1e-5f);
    }
}

TEST(QuatLookRotation, OrdinaryDirections) {
    EXPECT_QUAT_NEAR(Quat::LookRotation(Vec3::forward), Quat::identity, kTol);
    EXPECT_SAME_ROTATION(Quat::LookRotation(Vec3::right), Quat::Euler(0, 90, 0), 1e-6f);
    EXPECT_SAME_ROTATION(Quat::LookRotation(Vec3::back), Quat::Euler(0, 180, 0), 1e-6f);
    // Equal parts down and forward make a 45 degree downward pitch, which is positive x.
    EXPECT_SAME_ROTATION(Quat::LookRotation(Vec3(0, -1, 1)), Quat::Euler(45, 0, 0), 1e-6f);

    Random random(3);
    for (int i = 0; i < 100; ++i) {
        // The random length shows that only the direction of forward counts.
        Vec3 forward = random.OnUnitSphere() * random.Range(0.1f, 10.0f);
        Vec3 up = random.OnUnitSphere();
        // Skips nearly parallel pairs, whose cross product is too short to fix the roll; exactly
        // parallel ones have their own test.
        if (Vec3::Angle(forward, up) < 5.0f || Vec3::Angle(forward, up) > 175.0f) continue;
        Quat q = Quat::LookRotation(forward, up);
        // The dot product with itself is the squared length, so this demands a unit quaternion.
        EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-5f);
        EXPECT_VEC3_NEAR(q * Vec3::forward, forward.normalized(), 1e-5f);
        Vec3 rotatedUp = q * Vec3::up;
        // The rotated up lies in the plane of forward and up, on up's side.
        EXPECT_NEAR(Vec3::Dot(rotatedUp, Vec3::Cross(up, forward).normalized()), 0.0f, 1e-5f);
        EXPECT_GT(Vec3::Dot(rotatedUp, up), 0.0f);
    }
}

TEST(QuatLookRotation, UpStraightDownRollsHalfATurn) {
    // Up is reversed but still perpendicular to forward, so this is an ordinary case with the roll
    // fixed at 180 degrees.
    Quat q = Quat::LookRotation(Vec3::forward, Vec3::down);
    EXPECT_VEC3_NEAR(q * Vec3::forward, Vec3::forward, kTol);
    EXPECT_VEC3_NEAR(q * Vec3::up, Vec3::down, kTol);
    EXPECT_VEC3_NEAR(q * Vec3::right, Vec3::left, kTol);
    EXPECT_SAME_ROTATION(q, Quat::Euler(0, 0, 180), 1e-6f);
}

TEST(QuatLookRotation, ForwardParallelToUpTurnsTheShortestWay) {
    // Looking straight up: pitch up 90 degrees (reads x = 270).
    Quat lookUp = Quat::LookRotation(Vec3::up);
    // A turn of -90 about x has the half angle -45, which makes x negative.
    EXPECT_QUAT_NEAR(lookUp, Quat(-0.70710678f, 0, 0, 0.70710678f), kTol);
    EXPECT_VEC3_NEAR(lookUp.eulerAngles(), Vec3(270, 0, 0), 1e-3f);
    EXPECT_VEC3_NEAR(lookUp * Vec3::up, Vec3::back, kTol);

    Quat lookDown = Quat::LookRotation(Vec3::down);
    EXPECT_SAME_ROTATION(lookDown, Quat::Euler(90, 0, 0), 1e-6f);

    // The same with up itself pointing down, and with a scaled forward.
    EXPECT_SAME_ROTATION(Quat::LookRotation(Vec3(0, -3, 0), Vec3::down), Quat::Euler(90, 0, 0), 1e-6f);
    // Reversing up changes nothing here, because a parallel up gives no roll to follow.
    EXPECT_SAME_ROTATION(Quat::LookRotation(Vec3::up, Vec3::down), lookUp, 1e-6f);
}

TEST(QuatLookRotation, ZeroForwardIsIdentity) {
    // Zero has no direction to face, so the result is exactly the identity and not NaN.
    EXPECT_EQ(Quat::LookRotation(Vec3::zero), Quat::identity);
    EXPECT_EQ(Quat::LookRotation(Vec3::zero, Vec3::down), Quat::identity);
}

TEST(QuatFromTo, TurnsOneDirectionOntoAnother) {
    EXPECT_SAME_ROTATION(Quat::FromToRotation(Vec3::forward, Vec3::right), Quat::Euler(0, 90, 0), 1e-6f);
    // Parallel vectors of different length need no turn; the identity is expected exactly, as it
    // is for a zero vector.
    EXPECT_EQ(Quat::FromToRotation(Vec3::up, Vec3::up * 4.0f), Quat::identity);
    EXPECT_EQ(Quat::FromToRotation(Vec3::zero, Vec3::up), Quat::identity);

    Random random(5);
    for (int i = 0; i < 100; ++i) {
        Vec3 a = random.OnUnitSphere();
        // The factor 3 checks that the lengths of the inputs do not leak into the rotation.
        Vec3 b = random.OnUnitSphere() * 3.0f;
        Quat q = Quat::FromToRotation(a, b);
        EXPECT_VEC3_NEAR(q * a, b.normalized(), 1e-4f);
        // Mapping a onto b alone leaves a free twist. An equal angle shows that the turn is the
        // shortest one; the tolerance is wide because arccosine is imprecise near 0 and 180
        // degrees.
        EXPECT_NEAR(Quat::Angle(Quat::identity, q), Vec3::Angle(a, b), 2e-2f);
    }
}

TEST(QuatFromTo, OppositeDirectionsTurnAboutAPerpendicular) {
    // Opposite vectors have a zero cross product, so the axis must be chosen some other way. The
    // list includes the main axes because a single fixed fallback axis would be parallel to one of
    // them.
    const Vec3 dirs[] = {Vec3::forward, Vec3::up, Vec3::right, Vec3(1, 2, 3).normalized()};
    for (Vec3 d : dirs) {
        SCOPED_TRACE(::testing::Message() << d);
        Quat q = Quat::FromToRotation(d, -d);
        EXPECT_VEC3_NEAR(q * d, -d, 1e-5f);
        EXPECT_NEAR(Quat::Angle(Quat::identity, q), 180.0f, 1e-3f);
    }
    // forward to back turns about x.
    EXPECT_SAME_ROTATION(Quat::FromToRotation(Vec3::forward, Vec3::back), Quat(1, 0, 0, 0), 1e-6f);
}

TEST(QuatOps, ProductOrderInverseAndVectorRotation) {
    Quat yaw = Quat::AngleAxis(90, Vec3::up);
    Quat pitch = Quat::AngleAxis(90, Vec3::right);
    // a * b applies b first.
    EXPECT_VEC3_NEAR((yaw * pitch) * Vec3::forward, yaw * (pitch * Vec3::forward), kTol);
    // Pitch sends forward down and the yaw about the vertical leaves it there; in the other order,
    // yaw sends forward right and the pitch about that axis leaves it.
    EXPECT_VEC3_NEAR((yaw * pitch) * Vec3::forward, Vec3::down, kTol);
    EXPECT_VEC3_NEAR((pitch * yaw) * Vec3::forward, Vec3::right, kTol);

    Quat q = Quat::Euler(12, 34, 56);
    EXPECT_QUAT_NEAR(Quat::Inverse(q) * q, Quat::identity, kTol);
    EXPECT_VEC3_NEAR(Quat::Inverse(q) * (q * Vec3(1, 2, 3)), Vec3(1, 2, 3), 1e-5f);
    // Ties the quaternion's vector product to the matrix form, so both must share one convention.
    EXPECT_VEC3_NEAR(q * Vec3(1, 2, 3), Mat4::Rotate(q).MultiplyVector(Vec3(1, 2, 3)), 1e-5f);
    // A third of a turn about the diagonal cycles the axes: right to up, up to forward, forward to
    // right.
    EXPECT_VEC3_NEAR(Quat::AngleAxis(120, Vec3(1, 1, 1)) * Vec3::right, Vec3::up, kTol);
    // Without an axis no rotation is defined, so the angle is ignored.
    EXPECT_EQ(Quat::AngleAxis(45, Vec3::zero), Quat::identity);
    // The axis need not be unit length.
    EXPECT_QUAT_NEAR(Quat::AngleAxis(90, Vec3(0, 5, 0)), yaw, kTol);
}

TEST(QuatOps, ToAngleAxisInvertsAngleAxis) {
    float angle = 0;
    Vec3 axis;
    Quat::AngleAxis(73, Vec3(1, 2, 2)).ToAngleAxis(angle, axis);
    EXPECT_NEAR(angle, 73.0f, 1e-3f);
    EXPECT_VEC3_NEAR(axis, Vec3(1, 2, 2).normalized(), 1e-5f);
    // The identity has no axis of its own; right is returned as a fixed choice, and both outputs
    // overwrite the earlier values.
    Quat::identity.ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vec3::right);
}

TEST(QuatInterpolation, SlerpLerpAndRotateTowards) {
    Quat a = Quat::identity;
    Quat b = Quat::Euler(0, 90, 0);
    EXPECT_SAME_ROTATION(Quat::Slerp(a, b, 0.5f), Quat::Euler(0, 45, 0), 1e-6f);
    EXPECT_SAME_ROTATION(Quat::Slerp(a, b, 0.25f), Quat::Euler(0, 22.5f, 0), 1e-6f);
    EXPECT_SAME_ROTATION(Quat::Slerp(a, b, 2.0f), b, 1e-6f);
    // Unclamped, t = 2 carries on along the arc: 2 * 90 = 180 degrees.
    EXPECT_SAME_ROTATION(Quat::SlerpUnclamped(a, b, 2.0f), Quat::Euler(0, 180, 0), 1e-6f);
    // The negated target is the same rotation: the shorter arc is taken.
    Quat negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_SAME_ROTATION(Quat::Slerp(a, negB, 0.5f), Quat::Euler(0, 45, 0), 1e-6f);
    // At the midpoint a normalised linear blend falls on the same rotation as Slerp by symmetry,
    // so 45 degrees holds for both.
    EXPECT_SAME_ROTATION(Quat::Lerp(a, negB, 0.5f), Quat::Euler(0, 45, 0), 1e-6f);
    EXPECT_SAME_ROTATION(Quat::Lerp(a, b, 5.0f), b, 1e-6f);
    // Nearly equal rotations interpolate without blowing up.
    Quat c = Quat::Euler(0, 0.001f, 0);
    // The cosine of so small an angle rounds to 1 in single precision, and dividing by the
    // matching sine would fail.
    EXPECT_SAME_ROTATION(Quat::Slerp(a, c, 0.5f), Quat::Euler(0, 0.0005f, 0), 1e-6f);

    EXPECT_NEAR(Quat::Angle(a, b), 90.0f, 1e-3f);
    // Opposite signs must give exactly 0, even though a rounded dot product slightly below 1 would
    // yield a small angle.
    EXPECT_EQ(Quat::Angle(b, negB), 0.0f);
    EXPECT_EQ(Quat::Angle(b, b), 0.0f);

    Quat stepped = Quat::RotateTowards(a, b, 30.0f);
    EXPECT_NEAR(Quat::Angle(a, stepped), 30.0f, 1e-3f);
    EXPECT_NEAR(Quat::Angle(stepped, b), 60.0f, 1e-3f);
    // A step larger than the 90 degrees left returns the target itself, with no overshoot.
    EXPECT_EQ(Quat::RotateTowards(a, b, 120.0f), b);
    // Here the angle left is zero, so step / angle could not be used as a fraction.
    EXPECT_EQ(Quat::RotateTowards(b, b, 1.0f), b);
}

TEST(QuatOps, NormalizeAndDot) {
    EXPECT_QUAT_NEAR(Quat::Normalize(Quat(0, 2, 0, 0)), Quat(0, 1, 0, 0), kTol);
    EXPECT_QUAT_NEAR(Quat(0, 0, 0, 3).normalized(), Quat::identity, kTol);
    // A zero quaternion cannot be scaled to unit length, so the identity stands in for it.
    EXPECT_EQ(Quat::Normalize(Quat(0, 0, 0, 0)), Quat::identity);
    // 5 + 12 + 21 + 32 = 70, with w included.
    EXPECT_FLOAT_EQ(Quat::Dot(Quat(1, 2, 3, 4), Quat(5, 6, 7, 8)), 70.0f);
}

}  // namespace
}  // namespace kp
