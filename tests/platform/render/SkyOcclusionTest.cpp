/*
 * Draws the gradient sky behind a range of scenes and checks that it skips grid cells exactly
 * where opaque meshes hide them, without leaving gaps or painting over objects. Each SkyCase names
 * a scene, builds it through SkyCells::Place and says whether cells should be skipped. The
 * parameterised test sets a default perspective camera, lets the case change it, then draws the
 * scene twice: first on a magenta clear, then with the sky. It compares the two frames pixel by
 * pixel and looks at the skyCells statistic.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "RenderFixture.h"
#include "platform/render/GlShaders.h"
#include "platform/render/RenderStats.h"

namespace kp {
namespace {

// The sky leaves out the cells of its grid that opaque convex meshes hide. A
// cell left out wrongly keeps whatever the frame held before, so each case
// first fills the frame with magenta and then draws the sky: no magenta may
// be left, and the count of drawn cells tells whether anything was left out.
// Cells nothing opaque reaches are drawn without a depth test: one taken
// wrongly for such a cell paints over the objects, so every pixel the
// objects drew over the magenta must come out the same under the sky.
class SkyCells;
// `name` also becomes the test's name, so two cases must still differ once their punctuation and
// spaces are replaced. With `hidesCells` false the case demands that every cell is drawn, which
// pins down the scenes where skipping would be wrong or gains nothing.
struct SkyCase {
  const char* name;
  std::function<void(SkyCells& scene, Camera& camera)> build;
  bool hidesCells;
};

class SkyCells : public testing::RenderFixture, public ::testing::WithParamInterface<SkyCase> {
 public:
  // Public because the build functions of the cases are plain lambdas, not members. `mesh` names
  // both the object and the builtin mesh.
  void Place(const char* mesh, Vec3 at, Vec3 scale, std::shared_ptr<Material> material) {
    SceneObject* o = h_.Create(mesh);
    o->transform()->SetPosition(at);
    o->transform()->SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Builtin(mesh);
    r->SetSharedMaterial(std::move(material));
  }
};

constexpr int kAllCells = glsl::kSkyColumns * glsl::kSkyRows;

TEST_P(SkyCells, CellsAreLeftOutOnlyWhereOpaqueMeshesHideThem) {
  const SkyCase& c = GetParam();
  render_->settings.skybox = Material::Create("Skybox/Gradient");
  camera_->orthographic = false;
  camera_->fieldOfView = 60;
  camera_->transform()->SetPosition({0, 0, 0});
  // Runs after the camera defaults so a case can override them, and before the clear settings,
  // which the test needs for itself.
  c.build(*this, *camera_);
  camera_->clearFlags = CameraClearFlags::SolidColor;
  camera_->backgroundColor = Color::magenta;
  Draw();
  // A copy, because the next Draw() replaces frame_ with the picture that has the sky.
  const Texture objects = frame_;
  camera_->clearFlags = CameraClearFlags::Skybox;
  Draw();
  // The cases' own colours (green, yellow, cyan, red) all fail this test. A magenta object would
  // be mistaken for a gap in the sky.
  auto isMagenta = [](Color p) { return p.r > 0.9f && p.g < 0.1f && p.b > 0.9f; };
  int magenta = 0, overpainted = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      if (isMagenta(Pixel(x, y))) ++magenta;
      const Color before = objects.GetPixel(x, y);
      // Compared exactly, without a tolerance: the scene is the same in both draws, so object
      // pixels have no reason to differ. Pixels that were magenta before belong to the sky and are
      // passed over.
      if (!isMagenta(before) && before != Pixel(x, y)) ++overpainted;
    }
  EXPECT_EQ(magenta, 0) << "pixels the sky should have covered";
  EXPECT_EQ(overpainted, 0) << "object pixels the sky painted over";
  if (c.hidesCells) EXPECT_LT(render_->stats().skyCells, kAllCells);
  else EXPECT_EQ(render_->stats().skyCells, kAllCells);
}

// Unlit keeps shading out of the colours. `blend` and `doubleSided` matter to the cases because
// they decide whether a mesh may count as hiding the sky.
std::shared_ptr<Material> Flat(Color c, BlendMode blend = BlendMode::Opaque, bool doubleSided = false) {
  auto m = Material::Create("Unlit");
  m->SetColor(c);
  m->blend = blend;
  m->doubleSided = doubleSided;
  return m;
}

// Meshes and materials are made inside the lambdas, so they come into being when a test runs,
// after the fixture is set up, and not while this table is initialised.
const SkyCase kCases[] = {
    {"ground seen from above, reaching behind the camera",
     [](SkyCells& s, Camera& cam) {
       cam.transform()->SetPosition({0, 2, 0});
       // With a 60 degree view pitched down by 10, the frame reaches from 40 degrees below the
       // horizon to 20 above it, so ground and sky are both in sight.
       cam.transform()->SetEulerAngles({10, 0, 0});
       s.Place("Plane", {0, 0, 0}, {10, 1, 10}, Flat(Color::green));
     },
     true},
    {"the same ground with the camera rolled",
     [](SkyCells& s, Camera& cam) {
       cam.transform()->SetPosition({0, 2, 0});
       // The roll makes the horizon run aslant through the grid, so the cells it crosses are
       // covered only in part and must still be drawn.
       cam.transform()->SetEulerAngles({10, 0, 30});
       s.Place("Plane", {0, 0, 0}, {10, 1, 10}, Flat(Color::green));
     },
     true},
    {"ground seen from below is culled",
     [](SkyCells& s, Camera& cam) {
       cam.transform()->SetPosition({0, -2, 0});
       cam.transform()->SetEulerAngles({-10, 0, 0});
       s.Place("Plane", {0, 0, 0}, {10, 1, 10}, Flat(Color::green));
     },
     false},
    {"double-sided ground seen from below",
     [](SkyCells& s, Camera& cam) {
       cam.transform()->SetPosition({0, -2, 0});
       cam.transform()->SetEulerAngles({-10, 0, 0});
       // The only change from the case above is the double-sided material: the underside is now
       // drawn, so it hides cells.
       s.Place("Plane", {0, 0, 0}, {10, 1, 10}, Flat(Color::green, BlendMode::Opaque, true));
     },
     true},
    {"cutout ground may have holes",
     [](SkyCells& s, Camera& cam) {
       cam.transform()->SetPosition({0, 2, 0});
       cam.transform()->SetEulerAngles({10, 0, 0});
       // The colour here is solid, yet the blend mode alone rules the mesh out.
       s.Place("Plane", {0, 0, 0}, {10, 1, 10}, Flat(Color::green, BlendMode::Cutout));
     },
     false},
    {"ground cut off by the far plane",
     [](SkyCells& s, Camera& cam) {
       // Ground beyond 15 units is not drawn, so the sky has to fill the strip between the cut and
       // the horizon while nearer ground still hides cells.
       cam.farClipPlane = 15;
       cam.transform()->SetPosition({0, 2, 0});
       cam.transform()->SetEulerAngles({5, 0, 0});
       s.Place("Plane", {0, 0, 0}, {10, 1, 10}, Flat(Color::green));
     },
     true},
    {"big box wholly in front",
     [](SkyCells& s, Camera&) { s.Place("Cube", {0, 0, 6}, {6, 6, 1}, Flat(Color::yellow)); }, true},
    {"box cut open by the near plane",
     [](SkyCells& s, Camera&) { s.Place("Cube", {2.2f, 0, 1.5f}, {4, 4, 4}, Flat(Color::yellow)); }, false},
    {"camera inside a box",
     [](SkyCells& s, Camera&) { s.Place("Cube", {0, 0, 0}, {50, 50, 50}, Flat(Color::yellow)); }, false},
    {"big smooth sphere in front",
     [](SkyCells& s, Camera&) { s.Place("Sphere", {0, 0, 3}, {5, 5, 5}, Flat(Color::yellow)); }, true},
    {"upright cylinder in front",
     [](SkyCells& s, Camera&) { s.Place("Cylinder", {0, 0, 4}, {5, 3, 5}, Flat(Color::yellow)); }, true},
    {"orthographic view of a quad",
     [](SkyCells& s, Camera& cam) {
       cam.orthographic = true;
       cam.orthographicSize = 1;
       cam.transform()->SetPosition({0, 0, -10});
       // In a view 2 units high the quad covers the middle three quarters, pixels 8 to 56, leaving
       // a rim of sky around it.
       s.Place("Quad", {0, 0, 0}, {1.5f, 1.5f, 1}, Flat(Color::yellow));
     },
     true},
    {"small things scattered in front of the sky",
     [](SkyCells& s, Camera&) {
       // A 0.3 box 6 units away is about 3 pixels wide, too small to fill a cell, but its pixels
       // must survive the sky drawn around it.
       s.Place("Cube", {-1.5f, 0.8f, 6}, {0.3f, 0.3f, 0.3f}, Flat(Color::yellow));
       s.Place("Sphere", {1.2f, -1.0f, 5}, {0.2f, 0.2f, 0.2f}, Flat(Color::cyan));
       s.Place("Capsule", {0.3f, 2.5f, 9}, {0.2f, 0.5f, 0.2f}, Flat(Color::red));
     },
     false},
    {"small box beside the camera reaching behind it",
     [](SkyCells& s, Camera&) { s.Place("Cube", {0.6f, 0, 0.2f}, {0.3f, 0.3f, 3}, Flat(Color::yellow)); }, false},
    {"thin pole at the edge of the view",
     [](SkyCells& s, Camera&) { s.Place("Cylinder", {3.4f, 0, 6}, {0.05f, 4, 0.05f}, Flat(Color::yellow)); }, false},
    {"quad seen from behind",
     [](SkyCells& s, Camera& cam) {
       cam.transform()->SetEulerAngles({0, 180, 0});
       cam.transform()->SetPosition({0, 0, 4});
       // From 4 units away the view is about 4.6 units high, so this quad would fill it. Its back
       // is culled, and treating it as a cover would leave the whole frame magenta.
       s.Place("Quad", {0, 0, 0}, {6, 6, 1}, Flat(Color::yellow));
     },
     false},
};

// GoogleTest accepts only letters, digits and underscores here, so "double-sided ground" becomes
// "double_sided_ground".
INSTANTIATE_TEST_SUITE_P(Scenes, SkyCells, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // The cast matters because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p)
    name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return name;
});

}  // namespace
}  // namespace kp
