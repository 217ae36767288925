#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderView.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

// How far inside the true shape a point lies (0 on its surface), for the
// curved primitives of diameter 1 (capsule and cylinder 2 high along y).
struct Shape {
  const char* name;
  std::function<float(Vec3)> depthInside;
};

float DistanceToSegmentY(Vec3 p, float half) {
  const Vec3 closest{0, std::clamp(p.y, -half, half), 0};
  return (p - closest).magnitude();
}

const Shape kShapes[] = {
    {"Sphere", [](Vec3 p) { return 0.5f - p.magnitude(); }},
    {"Capsule", [](Vec3 p) { return 0.5f - DistanceToSegmentY(p, 0.5f); }},
    {"Cylinder", [](Vec3 p) { return std::min(0.5f - std::hypot(p.x, p.z), 1.0f - std::fabs(p.y)); }},
};

// The deepest point of any triangle edge below the true surface: how far an
// outline made of those edges strays from the shape.
float DeepestEdge(const Mesh& m, const Shape& shape) {
  float deepest = 0;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    for (int e = 0; e < 3; ++e) {
      const Vec3 a = m.positions[m.indices[t + e]], b = m.positions[m.indices[t + (e + 1) % 3]];
      deepest = std::max(deepest, shape.depthInside((a + b) * 0.5f));
    }
  }
  return deepest;
}

// On a 1280-pixel tall screen, at the size where each coarser level takes
// over, its outline lies within 1.5 pixels of the true shape: what the single
// coarse level these primitives once had allowed, and it looked the same as
// the fine mesh in play.
TEST(DetailLevels, EachLevelTakesOverWhereItsOutlineIsWithinAPixelAndAHalf) {
  constexpr float kHalfHeightPixels = 640;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    const auto fine = Mesh::Builtin(shape.name);
    ASSERT_NE(fine, nullptr);
    ASSERT_NE(fine->lowDetail, nullptr);
    const float boundsRadius = fine->bounds.extents.magnitude();
    int previousTriangles = static_cast<int>(fine->indices.size() / 3);
    float previousBelow = 1e9f;
    for (const Mesh* at = fine.get(); at->lowDetail; at = at->lowDetail.get()) {
      const Mesh& coarser = *at->lowDetail;
      SCOPED_TRACE(coarser.name);
      EXPECT_LT(at->lowDetailBelow, previousBelow) << "each level switches at a smaller size than the one before";
      const int triangles = static_cast<int>(coarser.indices.size() / 3);
      EXPECT_LT(triangles, previousTriangles);
      const float pixelsPerUnit = at->lowDetailBelow / boundsRadius * kHalfHeightPixels;
      EXPECT_LE(DeepestEdge(coarser, shape) * pixelsPerUnit, 1.5f);
      previousTriangles = triangles;
      previousBelow = at->lowDetailBelow;
    }
  }
}

// A sphere moved away from a perspective camera: the renderer hands in ever
// coarser levels, the finest close up and the coarsest far off.
TEST(DetailLevels, RendererPicksCoarserLevelsAsTheMeshLooksSmaller) {
  Harness h;
  RenderSystem render(h.engine());
  render.SetScreenSize(720, 1280);
  h.engine().AddSystem(&render);
  auto* camera = h.Create("Camera")->AddComponent<Camera>();
  camera->fieldOfView = 60;
  SceneObject* ball = h.Create("Ball");
  auto* r = ball->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Builtin("Sphere");

  std::vector<const Mesh*> chain;
  for (const Mesh* m = r->mesh.get(); m; m = m->lowDetail.get()) chain.push_back(m);
  ASSERT_GE(chain.size(), 3u);

  size_t previousLevel = 0;
  std::vector<bool> seen(chain.size(), false);
  for (float distance = 1.5f; distance < 200; distance *= 1.15f) {
    SCOPED_TRACE(distance);
    ball->transform()->SetPosition({0, 0, distance});
    const RenderView view = RenderView::Of(*camera);
    DrawList draws(view);
    r->Collect(view, draws);
    ASSERT_EQ(draws.meshes.size(), 1u);
    const auto level = static_cast<size_t>(std::find(chain.begin(), chain.end(), draws.meshes[0].mesh) - chain.begin());
    ASSERT_LT(level, chain.size()) << "a mesh of the sphere's chain";
    EXPECT_GE(level, previousLevel) << "never finer further away";
    // The same size on screen at any scale: scaling up and moving away as much picks the same level.
    ball->transform()->SetLocalScale(Vec3::one * 3);
    ball->transform()->SetPosition({0, 0, distance * 3});
    const RenderView same = RenderView::Of(*camera);
    DrawList scaled(same);
    r->Collect(same, scaled);
    ASSERT_EQ(scaled.meshes.size(), 1u);
    EXPECT_EQ(scaled.meshes[0].mesh, draws.meshes[0].mesh);
    ball->transform()->SetLocalScale(Vec3::one);
    // Turned, it looks as big, though its world box grows: the same level.
    ball->transform()->SetPosition({0, 0, distance});
    ball->transform()->SetEulerAngles({37, 45, 23});
    const RenderView turned = RenderView::Of(*camera);
    DrawList turnedDraws(turned);
    r->Collect(turned, turnedDraws);
    ASSERT_EQ(turnedDraws.meshes.size(), 1u);
    EXPECT_EQ(turnedDraws.meshes[0].mesh, draws.meshes[0].mesh);
    ball->transform()->SetEulerAngles({0, 0, 0});
    seen[level] = true;
    previousLevel = level;
  }
  for (size_t i = 0; i < chain.size(); ++i) EXPECT_TRUE(seen[i]) << chain[i]->name << " is drawn at some distance";
  h.engine().RemoveSystem(&render);
}

}  // namespace
}  // namespace kp
