/*
 * Turns a list of points into a smooth polyline. CatmullRomPath picks four neighbouring points for
 * each segment and samples CatmullRomPoint between the middle two.
 */
#include "platform/math/CatmullRom.h"

#include <cassert>

namespace kp {

Vec3 CatmullRomPoint(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
    Vec3 a = 2.0f * p1;
    Vec3 b = p2 - p0;
    Vec3 c = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    Vec3 d = -p0 + 3.0f * p1 - 3.0f * p2 + p3;
    return 0.5f * (a + (b * t) + (c * (t * t)) + (d * (t * t * t)));
}

std::vector<Vec3> CatmullRomPath(std::span<const Vec3> points, int resolution, bool closed) {
    assert(resolution >= 1);
    if (resolution < 1) resolution = 1;
    const int n = static_cast<int>(points.size());
    if (n < 2) return {points.begin(), points.end()};

    auto at = [&](int i) -> Vec3 {
        // The second modulo is needed because % keeps the sign: with n = 4, i = -1 gives -1, then
        // 3.
        if (closed) return points[static_cast<size_t>(((i % n) + n) % n)];
        if (i < 0) i = 0;
        if (i >= n) i = n - 1;
        return points[static_cast<size_t>(i)];
    };

    const int segments = closed ? n : n - 1;
    std::vector<Vec3> out;
    out.reserve(static_cast<size_t>(segments * resolution + 1));
    for (int s = 0; s < segments; ++s) {
        Vec3 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        // Stops short of t = 1, which the next segment emits as its own start. Four open points at
        // resolution 10 give 30 samples plus the final point.
        for (int k = 0; k < resolution; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(resolution);
            out.push_back(CatmullRomPoint(t, p0, p1, p2, p3));
        }
    }
    if (!closed) out.push_back(points.back());
    return out;
}

}  // namespace kp
