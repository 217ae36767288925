/*
 * Checks the matrix layout, the transform order, inversion and the projection and view matrices
 * used with OpenGL. Most tests push points through a matrix and compare them with positions
 * derived another way, such as quaternion rotation or frustum geometry. Whole matrices are
 * compared element by element through a local helper. Together they fix two conventions:
 * column-major storage, and a view space that looks along positive z.
 */
#include "platform/math/Mat4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/ApproxMatchers.h"
#include "platform/math/Mathf.h"

namespace kp {
namespace {

::testing::AssertionResult MatNear(const char* ae, const char* be, const Mat4& a, const Mat4& b) {
    // Stops at the first element that differs by more than 1e-5 and prints both matrices in full,
    // since one element seldom explains a wrong transform.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > 1e-5f)
            return ::testing::AssertionFailure() << ae << " =\n" << a << "\ndiffers from " << be << " =\n" << b;
    return ::testing::AssertionSuccess();
}
// GoogleTest passes the source text of both arguments as well as their values, which is where the
// helper's two string parameters come from.
#define EXPECT_MAT_NEAR(a, b) EXPECT_PRED_FORMAT2(MatNear, a, b)

TEST(Mat4, LayoutIsColumnMajorForOpenGL) {
    Mat4 t = Mat4::Translate(Vec3(1, 2, 3));
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    // The call takes row, then column: (0, 3) is element 0 + 3 * 4 = 12.
    EXPECT_EQ(t(0, 3), 1.0f);
    EXPECT_EQ(t.data(), &t.m[0]);
    EXPECT_EQ(Mat4(), Mat4::identity);
    EXPECT_EQ(t.GetPosition(), Vec3(1, 2, 3));
}

TEST(Mat4, TRSScalesThenRotatesThenMoves) {
    Vec3 pos{1, 2, 3};
    Quat rot = Quat::Euler(10, 70, -30);
    Vec3 scale{2, 3, 0.5f};
    Mat4 trs = Mat4::TRS(pos, rot, scale);
    const Vec3 points[] = {Vec3::zero, Vec3(1, 0, 0), Vec3(-2, 5, 7)};
    for (Vec3 p : points) {
        Vec3 expected = rot * Vec3::Scale(p, scale) + pos;
        EXPECT_VEC3_NEAR(trs.MultiplyPoint3x4(p), expected, 1e-5f);
        EXPECT_VEC3_NEAR(trs.MultiplyPoint(p), expected, 1e-5f);
        // A vector is a direction, so the translation is left out while rotation and scale still
        // apply.
        EXPECT_VEC3_NEAR(trs.MultiplyVector(p), rot * Vec3::Scale(p, scale), 1e-5f);
    }
    EXPECT_MAT_NEAR(trs, Mat4::Translate(pos) * Mat4::Rotate(rot) * Mat4::Scale(scale));
    // The determinant is the product of the scales, 2 * 3 * 0.5 = 3; rotation and translation do
    // not change it.
    EXPECT_NEAR(trs.Determinant(), 3.0f, 1e-4f);
}

TEST(Mat4, ProductAppliesTheRightFactorFirst) {
    Mat4 moveThenScale = Mat4::Scale(Vec3(2, 2, 2)) * Mat4::Translate(Vec3(1, 0, 0));
    Mat4 scaleThenMove = Mat4::Translate(Vec3(1, 0, 0)) * Mat4::Scale(Vec3(2, 2, 2));
    // The origin moves to x = 1 and is then doubled to 2; in the other order, scaling leaves it at
    // 0 before the move.
    EXPECT_VEC3_NEAR(moveThenScale.MultiplyPoint(Vec3::zero), Vec3(2, 0, 0), 1e-6f);
    EXPECT_VEC3_NEAR(scaleThenMove.MultiplyPoint(Vec3::zero), Vec3(1, 0, 0), 1e-6f);
}

TEST(Mat4, InverseUndoesAndSingularGivesZero) {
    Mat4 trs = Mat4::TRS(Vec3(-4, 9, 2), Quat::Euler(33, -12, 80), Vec3(0.5f, 4, 2));
    EXPECT_MAT_NEAR(trs.Inverse() * trs, Mat4::identity);
    EXPECT_MAT_NEAR(trs * trs.Inverse(), Mat4::identity);
    // A projection's last row is not (0,0,0,1), so this needs a full 4x4 inverse and not an affine
    // shortcut.
    Mat4 projection = Mat4::Perspective(60, 1.5f, 0.3f, 100);
    EXPECT_MAT_NEAR(projection.Inverse() * projection, Mat4::identity);
    // A zero scale flattens space, so no inverse exists; the zero matrix is the result, not
    // infinities or NaN.
    EXPECT_EQ(Mat4::Scale(Vec3(1, 0, 1)).Inverse(), Mat4::Zero());
    EXPECT_EQ(Mat4::Scale(Vec3(1, 0, 1)).Determinant(), 0.0f);
    EXPECT_MAT_NEAR(trs.Transpose().Transpose(), trs);
}

TEST(Mat4, PerspectiveMapsTheFrustumToGLClipSpace) {
    const float fov = 60.0f, aspect = 2.0f, zNear = 0.5f, zFar = 50.0f;
    Mat4 p = Mat4::Perspective(fov, aspect, zNear, zFar);
    // MultiplyPoint divides by w, which brings the near plane to -1 and the far plane to 1.
    EXPECT_VEC3_NEAR(p.MultiplyPoint(Vec3(0, 0, zNear)), Vec3(0, 0, -1), 1e-5f);
    EXPECT_VEC3_NEAR(p.MultiplyPoint(Vec3(0, 0, zFar)), Vec3(0, 0, 1), 1e-4f);
    // The frustum's top-right edge at depth 10 lands on the NDC corner.
    float halfHeight = std::tan(fov * 0.5f * Mathf::Deg2Rad) * 10.0f;
    // The field of view is vertical: tan(30 degrees) * 10 is about 5.77 up, and the aspect of 2
    // doubles that sideways.
    Vec3 corner = p.MultiplyPoint(Vec3(halfHeight * aspect, halfHeight, 10.0f));
    EXPECT_NEAR(corner.x, 1.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-5f);
    EXPECT_GT(corner.z, -1.0f);
    EXPECT_LT(corner.z, 1.0f);
}

TEST(Mat4, OrthoMapsTheBoxToTheNDCCube) {
    Mat4 o = Mat4::Ortho(0, 800, 0, 600, 0.1f, 10);
    EXPECT_VEC3_NEAR(o.MultiplyPoint(Vec3(0, 0, 0.1f)), Vec3(-1, -1, -1), 1e-5f);
    EXPECT_VEC3_NEAR(o.MultiplyPoint(Vec3(800, 600, 10)), Vec3(1, 1, 1), 1e-5f);
    // Depth is linear here, unlike in perspective, so the middle (0.1 + 10) / 2 = 5.05 maps to 0.
    EXPECT_VEC3_NEAR(o.MultiplyPoint(Vec3(400, 300, 5.05f)), Vec3(0, 0, 0), 1e-5f);
}

TEST(Mat4, LookAtPutsTheTargetStraightAhead) {
    struct Case {
        Vec3 eye, target;
    };
    // No case looks along world up, where the check on up.y below could not hold.
    const Case cases[] = {{{0, 0, -10}, {0, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}, {{3, 8, -2}, {-1, 1, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.eye << " -> " << c.target);
        Mat4 view = Mat4::LookAt(c.eye, c.target);
        float distance = Vec3::Distance(c.eye, c.target);
        EXPECT_VEC3_NEAR(view.MultiplyPoint(c.eye), Vec3::zero, 1e-5f);
        EXPECT_VEC3_NEAR(view.MultiplyPoint(c.target), Vec3(0, 0, distance), 1e-4f);
        // World up stays up on screen: it has no sideways part and points up.
        Vec3 up = view.MultiplyVector(Vec3::up);
        EXPECT_NEAR(up.x, 0.0f, 1e-5f);
        EXPECT_GT(up.y, 0.0f);
        // And the view is the inverse of the camera's own transform.
        Mat4 camera = Mat4::TRS(c.eye, Quat::LookRotation(c.target - c.eye), Vec3::one);
        EXPECT_MAT_NEAR(view * camera, Mat4::identity);
    }
    // With eye and target equal there is no direction to look in, yet the eye must still land
    // exactly on the origin.
    EXPECT_EQ(Mat4::LookAt(Vec3::one, Vec3::one).MultiplyPoint(Vec3::one), Vec3::zero);
}

}  // namespace
}  // namespace kp
