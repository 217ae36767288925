#pragma once

#include <iosfwd>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kp {

// A 4x4 matrix of floats stored column-major (m[col * 4 + row]), the layout
// OpenGL takes as is (glUniformMatrix4fv with transpose = GL_FALSE). Points
// are column vectors: (A * B) * p applies B first.
//
// Camera conventions: view space is left-handed like the world (x right,
// y up, z forward: the camera looks along +z). Perspective and Ortho map view
// space to OpenGL clip space, whose NDC z runs from -1 at the near plane to
// +1 at the far plane; NDC y is up.
struct Mat4 {
    // Identity by default.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static const Mat4 identity;
    static Mat4 Zero();

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }
    const float* data() const { return m; }

    static Mat4 Translate(Vec3 t);
    static Mat4 Rotate(Quat q);
    static Mat4 Scale(Vec3 s);
    // Translate(pos) * Rotate(rot) * Scale(scale): scale, then rotate, then move.
    static Mat4 TRS(Vec3 pos, Quat rot, Vec3 scale);

    // The general inverse; a singular matrix (e.g. a zero scale) gives the
    // zero matrix.
    Mat4 Inverse() const;
    Mat4 Transpose() const;
    float Determinant() const;
    Vec3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // Full projective transform, divided by w (for projection matrices).
    Vec3 MultiplyPoint(Vec3 p) const;
    // Affine transform: the bottom row is taken as (0,0,0,1).
    Vec3 MultiplyPoint3x4(Vec3 p) const;
    // The upper 3x3 only: directions, no translation.
    Vec3 MultiplyVector(Vec3 v) const;

    // fovY in degrees (full vertical angle), aspect = width / height,
    // 0 < zNear < zFar in units along the view direction.
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // The view matrix (world to view space) of a camera at eye looking at
    // target, its up as close to up as possible. Identity when eye == target.
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::up);
};

inline constexpr Mat4 Mat4::identity{};

Mat4 operator*(const Mat4& a, const Mat4& b);
bool operator==(const Mat4& a, const Mat4& b);
inline bool operator!=(const Mat4& a, const Mat4& b) { return !(a == b); }

std::ostream& operator<<(std::ostream& os, const Mat4& mat);

}  // namespace kp
