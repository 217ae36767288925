#include "platform/render/SkyOcclusion.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"
#include "platform/render/RenderView.h"

namespace kp {

namespace {

// Meshes cut by the near or far plane with more corners than this cost more
// to clip than they save.
constexpr size_t kMaxOccluderVertices = 256;
// Cells must lie this many pixels inside a hull: rasterization covers pixel
// centres, and the hull is only as exact as floats.
constexpr float kMarginPixels = 1.5f;
// Clip planes moved in by this fraction of w, so that nothing at the very
// near or far plane counts as covering.
constexpr float kClipInset = 1e-4f;

struct Clip {
  float x, y, z, w;
  float Near() const { return z + w - kClipInset * w; }
  float Far() const { return w - z - kClipInset * w; }
};

Clip Transform(const Mat4& m, Vec3 p) {
  return {m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3),
          m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3),
          m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3),
          m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3)};
}

Clip Lerp(const Clip& a, const Clip& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Counter-clockwise convex hull (monotone chain); fewer than 3 points when flat.
std::vector<Vec2> Hull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return {};
  std::vector<Vec2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h.size() >= 3 ? h : std::vector<Vec2>{};
}

Vec3 BoxCorner(const Bounds& b, int k) {
  return b.center + Vec3{(k & 1) ? b.extents.x : -b.extents.x, (k & 2) ? b.extents.y : -b.extents.y,
                         (k & 4) ? b.extents.z : -b.extents.z};
}

// Every corner of the box lies between the (inset) near and far planes, and so
// does everything inside it.
bool BetweenNearAndFar(const Bounds& b, const Mat4& viewProjection) {
  for (int k = 0; k < 8; ++k) {
    const Clip c = Transform(viewProjection, BoxCorner(b, k));
    if (!(c.Near() >= 0 && c.Far() >= 0)) return false;
  }
  return true;
}

// Inside a counter-clockwise convex polygon by at least `margin` (its edges'
// units); edgeLengths[i] is the length of the edge from hull[i].
bool InsideBy(const std::vector<Vec2>& hull, const std::vector<float>& edgeLengths, Vec2 p, float margin) {
  for (size_t i = 0; i < hull.size(); ++i) {
    const Vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
    if (Cross(a, b, p) < margin * edgeLengths[i]) return false;
  }
  return true;
}

}  // namespace

SkyOcclusion::SkyOcclusion(int columns, int rows, float viewportWidth, float viewportHeight)
    : columns_(columns),
      rows_(rows),
      width_(viewportWidth),
      height_(viewportHeight),
      hidden_(static_cast<size_t>(columns * rows), false),
      covered_(static_cast<size_t>(columns * rows), false) {}

void SkyOcclusion::AddOccluder(const Mesh& mesh, const Mat4& model, const RenderView& view, bool doubleSided) {
  if (!mesh.convex || mesh.indices.size() < 3) return;
  // Too small on screen to hide a whole cell (its sphere, in units of the
  // viewport's half height, cannot span a cell's diagonal): not worth projecting.
  const Bounds world = TransformBounds(model, mesh.bounds);
  const float cellWidth = width_ / std::max(height_, 1.0f) / static_cast<float>(columns_);
  const float cellHeight = 1.0f / static_cast<float>(rows_);
  if (view.ProjectedRadius(world) < std::hypot(cellWidth, cellHeight)) return;

  const Vec3 size = mesh.bounds.size();
  const bool flat = size.x <= 1e-6f || size.y <= 1e-6f || size.z <= 1e-6f;
  if (flat && !doubleSided) {
    // One winding across a flat mesh: its first triangle tells which side faces the camera.
    const Vec3 a = model.MultiplyPoint3x4(mesh.positions[mesh.indices[0]]);
    const Vec3 b = model.MultiplyPoint3x4(mesh.positions[mesh.indices[1]]);
    const Vec3 c = model.MultiplyPoint3x4(mesh.positions[mesh.indices[2]]);
    const Vec3 toCamera = view.orthographic ? -view.forward : view.position - a;
    if (Vec3::Dot(Vec3::Cross(b - a, c - a), toCamera) <= 0) return;
  }

  const Mat4 mvp = view.viewProjection * model;
  std::vector<Vec2> points;
  auto add = [&](const Clip& c) {
    points.push_back({(c.x / c.w * 0.5f + 0.5f) * width_, (c.y / c.w * 0.5f + 0.5f) * height_});
  };
  if (BetweenNearAndFar(world, view.viewProjection)) {
    // Nothing is cut off: the outline is the hull of the corners, and the hull
    // of the extreme ones lies inside it.
    for (uint32_t i : mesh.ExtremeVertices()) add(Transform(mvp, mesh.positions[i]));
  } else {
    if (mesh.positions.size() > kMaxOccluderVertices) return;
    std::vector<Clip> clip(mesh.positions.size());
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = Transform(mvp, mesh.positions[i]);
    for (const Clip& c : clip) {
      if (c.Near() >= 0 && c.Far() >= 0) add(c);
      // A closed solid cut by the near plane is open there (its back faces are culled).
      else if (!flat && c.Near() < 0) return;
    }
    // What is left of the mesh between the near and far planes: its corners
    // there, and where its edges cross those planes.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      for (int e = 0; e < 3; ++e) {
        const uint32_t ia = mesh.indices[t + e], ib = mesh.indices[t + (e + 1) % 3];
        if (ia >= clip.size() || ib >= clip.size()) return;
        const Clip &a = clip[ia], &b = clip[ib];
        if ((a.Near() < 0) != (b.Near() < 0)) {
          const Clip q = Lerp(a, b, a.Near() / (a.Near() - b.Near()));
          if (q.Far() >= 0) add(q);
        }
        if ((a.Far() < 0) != (b.Far() < 0)) {
          const Clip q = Lerp(a, b, a.Far() / (a.Far() - b.Far()));
          if (q.Near() >= 0) add(q);
        }
      }
    }
  }
  const std::vector<Vec2> hull = Hull(std::move(points));
  if (hull.empty()) return;
  std::vector<float> lengths(hull.size());
  Vec2 lo = hull[0], hi = hull[0];
  for (size_t i = 0; i < hull.size(); ++i) {
    const Vec2 a = hull[i], b = hull[(i + 1) % hull.size()];
    lengths[i] = std::hypot(b.x - a.x, b.y - a.y);
    lo = {std::min(lo.x, a.x), std::min(lo.y, a.y)};
    hi = {std::max(hi.x, a.x), std::max(hi.y, a.y)};
  }
  // Only cells inside the hull's box can lie inside the hull.
  const int c0 = std::max(0, static_cast<int>(std::ceil(lo.x / width_ * columns_)));
  const int c1 = std::min(columns_, static_cast<int>(std::floor(hi.x / width_ * columns_)));
  const int r0 = std::max(0, static_cast<int>(std::ceil(lo.y / height_ * rows_)));
  const int r1 = std::min(rows_, static_cast<int>(std::floor(hi.y / height_ * rows_)));
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      const size_t i = static_cast<size_t>(r * columns_ + c);
      if (hidden_[i]) continue;
      const float x0 = width_ * c / columns_, x1 = width_ * (c + 1) / columns_;
      const float y0 = height_ * r / rows_, y1 = height_ * (r + 1) / rows_;
      hidden_[i] = InsideBy(hull, lengths, {x0, y0}, kMarginPixels) && InsideBy(hull, lengths, {x1, y0}, kMarginPixels) &&
                   InsideBy(hull, lengths, {x1, y1}, kMarginPixels) && InsideBy(hull, lengths, {x0, y1}, kMarginPixels);
    }
  }
}

void SkyOcclusion::AddCover(const Bounds& b, const RenderView& view) {
  // The box's corners on screen; one at or behind the camera plane may land anywhere.
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int k = 0; k < 8; ++k) {
    const Clip p = Transform(view.viewProjection, BoxCorner(b, k));
    if (!(p.w > 1e-5f)) {
      CoverAll();
      return;
    }
    const float x = (p.x / p.w * 0.5f + 0.5f) * width_, y = (p.y / p.w * 0.5f + 0.5f) * height_;
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  if (!(x1 >= x0 && y1 >= y0)) {  // not a number: a broken matrix
    CoverAll();
    return;
  }
  const float cw = width_ / columns_, ch = height_ / rows_;
  const int c0 = std::max(0, static_cast<int>(std::floor((x0 - kMarginPixels) / cw)));
  const int c1 = std::min(columns_ - 1, static_cast<int>(std::floor((x1 + kMarginPixels) / cw)));
  const int r0 = std::max(0, static_cast<int>(std::floor((y0 - kMarginPixels) / ch)));
  const int r1 = std::min(rows_ - 1, static_cast<int>(std::floor((y1 + kMarginPixels) / ch)));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) covered_[static_cast<size_t>(r * columns_ + c)] = true;
}

bool SkyOcclusion::Hidden(int column, int row) const {
  return hidden_[static_cast<size_t>(row * columns_ + column)];
}

std::vector<float> SkyOcclusion::Cells(bool anyCover, bool covered) const {
  std::vector<float> cells;
  for (size_t i = 0; i < hidden_.size(); ++i)
    if (!hidden_[i] && (anyCover || covered_[i] == covered)) cells.push_back(static_cast<float>(i));
  return cells;
}

std::vector<float> SkyOcclusion::VisibleCells() const { return Cells(true, false); }
std::vector<float> SkyOcclusion::OpenCells() const { return Cells(false, false); }
std::vector<float> SkyOcclusion::CoveredCells() const { return Cells(false, true); }

}  // namespace kp
