/*
 * Builds, inverts and applies the 4x4 matrices used for object transforms, cameras and
 * projections. The affine builders start from the default identity and fill in just the entries
 * they need, so their bottom row stays (0,0,0,1), and MultiplyPoint3x4 and MultiplyVector count on
 * that. Perspective starts from zero and writes a bottom row that makes MultiplyPoint divide by
 * depth. To take a world point to clip space, apply the LookAt matrix first and the projection
 * second, as projection * view.
 */
#include "platform/math/Mat4.h"

#include <cmath>
#include <ostream>

#include "platform/math/Mathf.h"

namespace kp {

// A default Mat4 is the identity, so each entry has to be overwritten here.
Mat4 Mat4::Zero() {
    Mat4 r;
    for (float& v : r.m) v = 0.0f;
    return r;
}

Mat4 Mat4::Translate(Vec3 t) {
    Mat4 r;
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

// Expands the quaternion into a 3x3 rotation. The terms are not divided by the squared length, so
// q must be a unit quaternion or the matrix will also scale and skew. A quarter turn about y, (0,
// 0.7071, 0, 0.7071), gives yy = 1 and wy = 1, so column 2 becomes (1, 0, 0): forward turns to
// right.
Mat4 Mat4::Rotate(Quat q) {
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Mat4 r;
    r(0, 0) = 1.0f - (yy + zz);
    r(1, 0) = xy + wz;
    r(2, 0) = xz - wy;
    r(0, 1) = xy - wz;
    r(1, 1) = 1.0f - (xx + zz);
    r(2, 1) = yz + wx;
    r(0, 2) = xz + wy;
    r(1, 2) = yz - wx;
    r(2, 2) = 1.0f - (xx + yy);
    return r;
}

Mat4 Mat4::Scale(Vec3 s) {
    Mat4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    return r;
}

Mat4 Mat4::TRS(Vec3 pos, Quat rot, Vec3 scale) {
    Mat4 r = Rotate(rot);
    // Multiplying on the right by a scale matrix scales whole columns, so this gives Rotate *
    // Scale without a matrix product. Scaling rows instead would apply the scale after the
    // rotation.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r(0, 3) = pos.x;
    r(1, 3) = pos.y;
    r(2, 3) = pos.z;
    return r;
}

Mat4 Mat4::Inverse() const {
    // Cofactor expansion in double: matrices of scaled transforms lose too
    // much precision in float for round trips.
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    // inv collects the cofactors already transposed, in the same column-major order as a. Dividing
    // them by the determinant gives the inverse. For Scale(2, 4, 5), inv[0] is 4 * 5 * 1 = 20 and
    // the determinant is 40, so the first entry becomes 0.5.
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing four cofactors from above.
    double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Just an exact zero counts as singular; a tiny determinant still divides and can give huge
    // entries. The finite check also catches infinite or NaN input. Callers can detect failure by
    // comparing the result with Zero().
    if (det == 0.0 || !std::isfinite(det)) return Zero();
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
    return r;
}

// For a pure rotation the transpose equals the inverse, but not once scale or translation is
// present.
Mat4 Mat4::Transpose() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

// Uses the same first-column expansion as Inverse, where c0 to c3 match inv[0], inv[4], inv[8] and
// inv[12]. The cast on the first factor of each product carries the whole product in double. The
// result is rounded to float, so it can read 0 for a matrix Inverse still handles: a uniform scale
// of 1e-16 has determinant 1e-48, below the smallest float.
float Mat4::Determinant() const {
    const float* a = m;
    double c0 = static_cast<double>(a[5]) * a[10] * a[15] - static_cast<double>(a[5]) * a[11] * a[14] -
                static_cast<double>(a[9]) * a[6] * a[15] + static_cast<double>(a[9]) * a[7] * a[14] +
                static_cast<double>(a[13]) * a[6] * a[11] - static_cast<double>(a[13]) * a[7] * a[10];
    double c1 = -static_cast<double>(a[4]) * a[10] * a[15] + static_cast<double>(a[4]) * a[11] * a[14] +
                static_cast<double>(a[8]) * a[6] * a[15] - static_cast<double>(a[8]) * a[7] * a[14] -
                static_cast<double>(a[12]) * a[6] * a[11] + static_cast<double>(a[12]) * a[7] * a[10];
    double c2 = static_cast<double>(a[4]) * a[9] * a[15] - static_cast<double>(a[4]) * a[11] * a[13] -
                static_cast<double>(a[8]) * a[5] * a[15] + static_cast<double>(a[8]) * a[7] * a[13] +
                static_cast<double>(a[12]) * a[5] * a[11] - static_cast<double>(a[12]) * a[7] * a[9];
    double c3 = -static_cast<double>(a[4]) * a[9] * a[14] + static_cast<double>(a[4]) * a[10] * a[13] +
                static_cast<double>(a[8]) * a[5] * a[14] - static_cast<double>(a[8]) * a[6] * a[13] -
                static_cast<double>(a[12]) * a[5] * a[10] + static_cast<double>(a[12]) * a[6] * a[9];
    return static_cast<float>(a[0] * c0 + a[1] * c1 + a[2] * c2 + a[3] * c3);
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    const Mat4& a = *this;
    float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    // A zero w has no finite image, so the undivided coordinates are returned. With a Perspective
    // matrix this happens for points at view depth z = 0.
    if (w == 0.0f) return {x, y, z};
    float inv = 1.0f / w;
    return {x * inv, y * inv, z * inv};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    const Mat4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaving out column 3 drops the translation. The result keeps any scale in the matrix, so a unit
// direction may come back with another length.
Vec3 Mat4::MultiplyVector(Vec3 v) const {
    const Mat4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // f is the cotangent of half the vertical angle: 90 degrees gives f = 1, so a point whose y
    // equals its depth lands on the top edge.
    float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
    Mat4 r = Zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // These two entries put depth in [-1, 1] after the divide by w. With zNear = 1 and zFar = 3
    // they are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view-space z into w. The sign is positive because the camera looks along +z.
    r(3, 2) = 1.0f;
    return r;
}

// Maps each range linearly to [-1, 1] and leaves w at 1, so size does not change with depth. With
// left = 0 and right = 800 the x scale is 0.0025 and the offset -1, which puts x = 400 at 0. The
// two bounds of each pair must differ, as their difference is a divisor.
Mat4 Mat4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Mat4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Quat rot = Quat::LookRotation(target - eye, up);
    // The camera's own transform is Translate(eye) * Rotate(rot); the view
    // matrix is its inverse, built directly from the transposed rotation.
    Mat4 r = Rotate(Quat::Inverse(rot));
    // The offset has to be rotated into view space, so that eye itself lands on the origin. With
    // eye (0, 0, -10) looking at the origin, the rotation is identity and t is (0, 0, 10): the
    // target sits 10 units ahead.
    Vec3 t = r.MultiplyVector(-eye);
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r = Mat4::Zero();
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            // Each entry is row row of a times column col of b. The result goes to a separate
            // matrix, so m = m * n is fine.
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, col);
            r(row, col) = sum;
        }
    return r;
}

// Compares exactly, with no tolerance: 0 equals -0, and a matrix holding a NaN is unequal even to
// itself.
bool operator==(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

// Prints in row order, not storage order, so a translation shows in the last column. No newline
// follows the closing bracket.
std::ostream& operator<<(std::ostream& os, const Mat4& mat) {
    for (int row = 0; row < 4; ++row) {
        os << (row == 0 ? "[" : " ");
        for (int col = 0; col < 4; ++col) os << mat(row, col) << (col < 3 ? ", " : "");
        os << (row == 3 ? "]" : "\n");
    }
    return os;
}

}  // namespace kp
