#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log/LogCapture.h"
#include "platform/math/ApproxMatchers.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderView.h"
#include "platform/render/Texture.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using testing::Vec3Near;

// Named per process: test runs of other build folders may share the machine.
std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("knifepath_render_" + std::to_string(getpid()) + "_" + name);
}

// Red and blue sit in opposite corners of a 3x2 picture, so a row or column flip made only when
// saving or only when loading changes the byte comparison.
TEST(TextureFiles, PngRoundTripKeepsBottomRowFirst) {
  auto t = std::make_shared<Texture>(3, 2, Color::black);
  t->SetPixel(0, 0, Color::red);   // bottom-left
  t->SetPixel(2, 1, Color::blue);  // top-right
  const auto path = TempFile("roundtrip.png");
  ASSERT_TRUE(t->SavePng(path));
  auto back = Texture::LoadPng(path);
  EXPECT_FALSE(back->isFallback());
  ASSERT_EQ(back->width(), 3);
  ASSERT_EQ(back->height(), 2);
  EXPECT_EQ(back->pixels(), t->pixels());
  std::filesystem::remove(path);
}

// Rows come in top first from image files and from a frame drawn top down.
TEST(TextureRows, FlipRowsReversesTheRowOrderAndKeepsEachRow) {
  for (int height : {1, 2, 3, 4}) {
    SCOPED_TRACE(height);
    Texture t(2, height);
    std::vector<uint8_t>& px = t.MutablePixels();
    // The largest picture has 2 * 4 * 4 = 32 bytes, so the values do not wrap round and stay
    // distinct.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i);  // every byte tells where it was
    const std::vector<uint8_t> before = px;
    // Read after MutablePixels(), which raises the version itself; the rise checked below then
    // belongs to FlipRows().
    const uint64_t version = t.version();
    t.FlipRows();
    EXPECT_GT(t.version(), version) << "the device copy must follow";
    const size_t row = 2 * 4;
    for (int y = 0; y < height; ++y) {
      // Row y must now hold the old row height - 1 - y. With height 3, row 0 takes old row 2,
      // which starts at byte 16, and row 1 stays in place.
      const auto was = before.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row);
      EXPECT_TRUE(std::equal(was, was + static_cast<std::ptrdiff_t>(row),
                             t.pixels().begin() + static_cast<std::ptrdiff_t>(y * row)))
          << "row " << y;
    }
  }
}

TEST(TextureFiles, MissingOrBrokenFileGivesMagentaAndOneWarningNamingIt) {
  const auto broken = TempFile("broken.png");
  std::ofstream(broken) << "not a png";
  for (const auto& path : {TempFile("missing.png"), broken}) {
    SCOPED_TRACE(path.string());
    // A new capture for each path keeps the first file's warning out of the second file's count.
    LogCapture log(LogCapture::Console::Silence);
    auto t = Texture::LoadPng(path);
    EXPECT_TRUE(t->isFallback());
    EXPECT_EQ(t->GetPixel(0, 0), Color::magenta);
    EXPECT_EQ(log.Count(LogLevel::Warning, {path.string()}), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  std::filesystem::remove(broken);
}

TEST(TextureFiles, VersionMovesWithEveryChangeAndCopiesAreIndependent) {
  Texture t(4, 4, Color::white);
  const uint64_t v0 = t.version();
  t.SetPixel(1, 1, Color::red);
  EXPECT_GT(t.version(), v0);
  const uint64_t v1 = t.version();
  // The byte is written through a plain reference that the texture cannot watch, so the version
  // has to move in the call to MutablePixels() itself.
  t.MutablePixels()[0] = 0;
  EXPECT_GT(t.version(), v1);
  Texture copy(t);
  copy.SetPixel(1, 1, Color::green);
  EXPECT_EQ(t.GetPixel(1, 1), Color::red);
  EXPECT_EQ(t.GetPixel(-5, 99), t.GetPixel(0, 3)) << "coordinates are clamped";
}

TEST(TextureFiles, BilinearSamplingBlendsNeighboursAndWraps) {
  // One black and one white texel have their centres at u = 0.25 and u = 0.75. Sampling at 0.5 is
  // halfway between them and gives 0.5, while 0.25 hits the black centre exactly.
  auto t = Texture::FromPixels(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
  EXPECT_NEAR(t->GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-3f);
  EXPECT_NEAR(t->GetPixelBilinear(0.25f, 0.5f).r, 0.0f, 1e-3f);
  t->wrapMode = TextureWrapMode::Repeat;
  // With Repeat, 1.25 wraps to 0.25, the black centre. The next check, at 1.0, lies midway between
  // white at 0.75 and the repeated black at 1.25, hence 0.5.
  EXPECT_NEAR(t->GetPixelBilinear(1.25f, 0.5f).r, 0.0f, 1e-3f);
  EXPECT_NEAR(t->GetPixelBilinear(1.0f, 0.5f).r, 0.5f, 1e-3f) << "the edge blends with the far side";
}

// Every triangle of a closed convex primitive faces away from its centre.
void ExpectOutwardFacing(const Mesh& m) {
  ASSERT_EQ(m.indices.size() % 3, 0u);
  const Vec3 centre = m.bounds.center;
  int degenerate = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    const Vec3 n = Vec3::Cross(b - a, c - a);
    // The cross product's length is twice the triangle's area, so a value near zero means a
    // triangle with no usable direction. These are counted apart, so that they are not reported as
    // facing inward, and must total zero at the end.
    if (n.sqrMagnitude() < 1e-12f) {
      ++degenerate;
      continue;
    }
    const Vec3 mid = (a + b + c) / 3.0f;
    // In a convex shape the centre lies behind every face, so an outward normal has a positive dot
    // product with the line from the centre to the middle of the face. The test would not hold for
    // a shape with hollows.
    ASSERT_GT(Vec3::Dot(n, mid - centre), 0) << m.name << " triangle " << i / 3 << " faces inward";
  }
  EXPECT_EQ(degenerate, 0) << m.name;
}

TEST(MeshPrimitives, SizesWindingAndNormalsMatchTheCommonPrimitives) {
  struct Case {
    const char* name;
    Vec3 size;
    bool closed;
  };
  const Case cases[] = {
      {"Cube", {1, 1, 1}, true},    {"Sphere", {1, 1, 1}, true}, {"Capsule", {1, 2, 1}, true},
      {"Cylinder", {1, 2, 1}, true}, {"Plane", {10, 0, 10}, false}, {"Quad", {1, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Mesh::Builtin(c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_PRED_FORMAT3(Vec3Near, m->bounds.size(), c.size, 1e-4f);
    EXPECT_PRED_FORMAT3(Vec3Near, m->bounds.center, Vec3::zero, 1e-4f);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    for (const Vec3& n : m->normals) ASSERT_NEAR(n.magnitude(), 1, 1e-4f);
    if (c.closed) {
      // The lowDetail links form a chain that ends in null; each simpler mesh is checked for
      // winding too, since its triangles are a list of their own.
      for (const Mesh* level = m.get(); level; level = level->lowDetail.get()) {
        SCOPED_TRACE(level->name);
        ExpectOutwardFacing(*level);
      }
    }
  }
  // The flat ones face their normals: the plane up, the quad toward -z.
  for (auto [name, normal] : {std::pair{"Plane", Vec3::up}, std::pair{"Quad", Vec3::back}}) {
    auto m = Mesh::Builtin(name);
    // A flat mesh has no inside to face away from, so its first triangle is compared with a fixed
    // direction instead.
    const Vec3 a = m->positions[m->indices[0]], b = m->positions[m->indices[1]], c = m->positions[m->indices[2]];
    EXPECT_GT(Vec3::Dot(Vec3::Cross(b - a, c - a), normal), 0) << name;
  }
  EXPECT_EQ(Mesh::Builtin("Teapot"), nullptr);
}

TEST(MeshFiles, ObjIsMirroredIntoLeftHandedSpaceWithItsWindingKept) {
  // A right-handed triangle facing +z (counter-clockwise seen from +z).
  const char* obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  std::string error;
  auto m = Mesh::ParseObj(obj, "tri", &error);
  ASSERT_NE(m, nullptr) << error;
  ASSERT_EQ(m->indices.size(), 3u);
  // All z values are 0, so mirroring z moves no corner here. Taken in file order the corners would
  // give a cross product with z = +1; the negative value expected below therefore requires their
  // order to be reversed in the index list.
  const Vec3 a = m->positions[m->indices[0]], b = m->positions[m->indices[1]], c = m->positions[m->indices[2]];
  // Mirrored, it faces -z; our front faces wind clockwise from their front.
  EXPECT_LT(Vec3::Cross(b - a, c - a).z, 0);
  // The text has no vn lines, so these normals must be worked out from the face, one for each
  // corner.
  ASSERT_EQ(m->normals.size(), 3u);
  EXPECT_PRED_FORMAT3(Vec3Near, m->normals[0], Vec3::back, 1e-5f);
}

TEST(MeshFiles, ObjPolygonsTexturesAndMaterialsBecomeTrianglesAndSubMeshes) {
  // Negative numbers in a face count back from the latest vertex. With five vertices read, -1, -3
  // and -2 mean vertices 5, 3 and 4. The second face also leaves out its texture coordinate, as in
  // "-1//1".
  const char* obj =
      "# a square and a triangle\n"
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 1\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "vn 0 0 1\n"
      "usemtl first\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
      "usemtl second\n"
      "f -1//1 -3//1 -2//1\n";
  std::string error;
  auto m = Mesh::ParseObj(obj, "two", &error);
  ASSERT_NE(m, nullptr) << error;
  // The four-cornered face is split into two triangles, giving 6 indices, and the triangle adds 3.
  // Each usemtl opens a sub-mesh, so the second one starts at index 6.
  EXPECT_EQ(m->indices.size(), 9u);
  ASSERT_EQ(m->subMeshCount(), 2);
  EXPECT_EQ(m->subMesh(0).indexCount, 6u);
  EXPECT_EQ(m->subMesh(1).firstIndex, 6u);
  EXPECT_EQ(m->subMesh(1).indexCount, 3u);
  // Only z is mirrored: the vertex written as (2, 0, 1) is stored at z = -1, which makes 0 the
  // largest z and -1 the smallest.
  EXPECT_PRED_FORMAT3(Vec3Near, m->bounds.max(), (Vec3{2, 1, 0}), 1e-5f);
  EXPECT_PRED_FORMAT3(Vec3Near, m->bounds.min(), (Vec3{0, 0, -1}), 1e-5f);
}

TEST(MeshFiles, MalformedObjTextNamesTheLine) {
  struct Case {
    const char* text;
    const char* line;
  };
  // In order: a vertex with two coordinates, a face naming vertex 4 of 3, a face with two corners,
  // an index that is not a number, and a text without faces. The last has no single line to blame,
  // so its message is matched by wording.
  const Case cases[] = {
      {"v 0 0\n", "line 1"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "line 4"},
      {"v 0 0 0\n", "no faces"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_EQ(Mesh::ParseObj(c.text, "bad", &error), nullptr);
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
  }
  LogCapture log(LogCapture::Console::Silence);
  // ParseObj() reports failure with null and an error text, whereas LoadObj() logs a warning and
  // still returns a mesh. The cube has 6 faces of 2 triangles, so 36 indices.
  auto fallback = Mesh::LoadObj(TempFile("missing.obj"));
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->indices.size(), 36u) << "a cube stands in";
  EXPECT_EQ(log.Count(LogLevel::Warning, {"missing.obj"}), 1u);
}

TEST(MeshSurface, RandomPointsLieOnTheSurfaceWithItsNormals) {
  auto cube = Mesh::CreateBox({2, 4, 6});
  Random random(3);
  for (int i = 0; i < 200; ++i) {
    Vec3 p, n;
    ASSERT_TRUE(cube->RandomSurfacePoint(random, p, n));
    // On one face: that coordinate at the half size, along the face normal.
    const bool onX = std::fabs(std::fabs(p.x) - 1) < 1e-4f && std::fabs(std::fabs(n.x) - 1) < 1e-4f;
    const bool onY = std::fabs(std::fabs(p.y) - 2) < 1e-4f && std::fabs(std::fabs(n.y) - 1) < 1e-4f;
    const bool onZ = std::fabs(std::fabs(p.z) - 3) < 1e-4f && std::fabs(std::fabs(n.z) - 1) < 1e-4f;
    // The box has half sizes 1, 2 and 3. A point with |x| = 1 passes only if its normal also
    // points along x, so a point paired with another face's normal fails.
    ASSERT_TRUE(onX || onY || onZ) << p << " " << n;
  }
  // A mesh without triangles has no surface to pick from, so the call returns false; callers must
  // check that before using p and n.
  Mesh empty;
  Vec3 p, n;
  EXPECT_FALSE(empty.RandomSurfacePoint(random, p, n));
}

// The few corners a quick outline test projects instead of every vertex: seen
// from any side they reach nearly as far out as the whole mesh, and an edited
// mesh chooses them again.
TEST(MeshSurface, ExtremeVerticesReachNearlyAsFarOutFromEverySide) {
  Random random(11);
  for (const char* name : {"Sphere", "Capsule", "Cylinder", "Cube", "Plane"}) {
    SCOPED_TRACE(name);
    for (const Mesh* m = Mesh::Builtin(name).get(); m; m = m->lowDetail.get()) {
      SCOPED_TRACE(m->name);
      const std::vector<uint32_t>& chosen = m->ExtremeVertices();
      ASSERT_FALSE(chosen.empty());
      EXPECT_LE(chosen.size(), 96u);
      for (uint32_t i : chosen) ASSERT_LT(i, m->positions.size());
      for (int k = 0; k < 300; ++k) {
        // The largest dot product with d is how far the mesh reaches in that direction, measured
        // from the centre of its bounds. It is taken once over all vertices and once over the
        // chosen ones.
        const Vec3 d = random.OnUnitSphere();
        float all = -INFINITY, some = -INFINITY;
        for (const Vec3& p : m->positions) all = std::max(all, Vec3::Dot(p - m->bounds.center, d));
        for (uint32_t i : chosen) some = std::max(some, Vec3::Dot(m->positions[i] - m->bounds.center, d));
        // The chosen vertices may fall short by a tenth. The small constant covers directions in
        // which the reach is almost zero, such as straight up from the flat plane.
        ASSERT_GE(some, all * 0.9f - 1e-5f) << "direction " << d.x << ", " << d.y << ", " << d.z;
      }
    }
  }
  Mesh edited(*Mesh::Builtin("Sphere"));
  ASSERT_GT(edited.positions.size(), 96u) << "more vertices than directions: the corners are a real choice";
  // Copied by value, because the same mesh chooses its vertices again below and the old list is
  // still needed for comparison.
  const std::vector<uint32_t> before = edited.ExtremeVertices();
  const uint32_t moved = 7;
  ASSERT_EQ(std::count(before.begin(), before.end(), moved), 0) << "pick a vertex that was not chosen";
  // Writing to positions directly tells the mesh nothing, so the bounds are recalculated and
  // MarkChanged() is called before asking again. At (3, 3, 3) vertex 7 lies far outside the sphere
  // of radius 0.5 and has to be chosen.
  edited.positions[moved] = {3, 3, 3};
  edited.RecalculateBounds();
  edited.MarkChanged();
  const std::vector<uint32_t>& after = edited.ExtremeVertices();
  EXPECT_EQ(std::count(after.begin(), after.end(), moved), 1) << "the vertex now farthest out";
}

TEST(Materials, DefaultsByNameAndInstancesThatLeaveTheSharedOneAlone) {
  Material m;
  EXPECT_EQ(m.GetFloat("_Grayscale"), 1);
  EXPECT_EQ(m.GetFloat("_Amount"), 0);
  EXPECT_EQ(m.GetColor("_Color"), Color::white);
  EXPECT_TRUE(m.HasProperty("_DissolveAmount"));
  EXPECT_FALSE(m.HasProperty("_Nonsense"));
  // An unknown name reads as 0 and is no error; setting it is what makes HasProperty() true.
  EXPECT_EQ(m.GetFloat("_Nonsense"), 0);
  m.SetFloat("_Nonsense", 2);
  EXPECT_TRUE(m.HasProperty("_Nonsense"));

  Harness h;
  auto shared = Material::Create();
  auto* a = h.Create("a")->AddComponent<MeshRenderer>();
  auto* b = h.Create("b")->AddComponent<MeshRenderer>();
  a->sharedMaterials = {shared, shared};
  b->SetSharedMaterial(shared);
  // The first call replaces slot 0 with a private copy and returns it. Slot 1 and the other
  // renderer still point at the shared material, so changes to the copy do not reach them.
  Material* own = a->material();
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(a->material(), own) << "made once, then kept";
  EXPECT_EQ(own->name, "Standard (Instance)");
  own->SetFloat("_Grayscale", 3);
  EXPECT_EQ(shared->GetFloat("_Grayscale"), 1);
  EXPECT_EQ(a->sharedMaterials[1], shared) << "only slot 0";
  // Asking for all materials copies the slots that are still shared but keeps the copy already
  // made for slot 0, along with its changed value.
  std::vector<Material*> all = a->materials();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], own);
  EXPECT_NE(all[1], shared.get());
  EXPECT_EQ(b->sharedMaterial(), shared);

  // Assigning a shared material again makes the next material() a new copy of it.
  a->SetSharedMaterial(shared);
  EXPECT_NE(a->material(), shared.get());
  // Slot 3 lies beyond the two slots in use, so the list grows to 3 + 1 = 4 entries.
  a->SetSharedMaterial(3, shared);
  EXPECT_EQ(a->sharedMaterials.size(), 4u);
}

TEST(FrustumCulling, BoxesOutsideTheViewAreNotDrawn) {
  Harness h;
  RenderSystem render(h.engine());
  render.SetScreenSize(100, 100);
  h.engine().AddSystem(&render);
  auto* camera = h.Create("Camera")->AddComponent<Camera>();
  // With a 90 degree view on a square screen, the visible half width and half height at depth z
  // both equal z. The box at x = 10.4 spans 9.9 to 10.9 and so reaches inside the edge at 10. The
  // far plane is at 50, and the box at z = 50.4 starts at 49.9, so it still counts as visible.
  camera->fieldOfView = 90;
  camera->farClipPlane = 50;
  const RenderView view = RenderView::Of(*camera);
  struct Case {
    Vec3 centre;
    bool visible;
  };
  const Case cases[] = {
      {{0, 0, 10}, true},   {{0, 0, -10}, false}, {{30, 0, 10}, false}, {{10.4f, 0, 10}, true},
      {{0, 0, 60}, false},  {{0, 0, 50.4f}, true}, {{0, 0, 0.1f}, true},  {{0, -12, 10}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(view.IsVisible(Bounds(c.centre, Vec3::one)), c.visible) << c.centre;

  // Renderers outside the view are counted as culled even without a device.
  for (const Case& c : cases) {
    SceneObject* o = h.Create("Box");
    o->transform()->SetPosition(c.centre);
    o->AddComponent<MeshRenderer>()->mesh = Mesh::Builtin("Cube");
  }
  h.Step();
  // The table has four visible and four hidden positions, and the built-in cube has the same unit
  // size as the bounds tested above, so both counts must agree with it.
  EXPECT_EQ(render.stats().meshesDrawn, 4);
  EXPECT_EQ(render.stats().meshesCulled, 4);
  // The render system is declared after the harness and is destroyed first, so it has to leave the
  // engine before the test ends.
  h.engine().RemoveSystem(&render);
}

}  // namespace
}  // namespace kp
