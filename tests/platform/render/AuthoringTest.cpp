#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/animation/Animation.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

// Render and particle components written in a template file, with their
// materials, meshes and textures beside it.
class RenderAuthoring : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("knifepath_render_assets_" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id would mix its files into this test, so
    // it is cleared first. The textures folder must then exist before the PNG is saved into it.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "textures");
    Texture(2, 2, Color::green).SavePng(root_ / "textures" / "grass.png");
    // The root is set through the class and not an object, so it outlasts this fixture; TearDown()
    // has to reset it or later tests would look in a deleted folder.
    RenderAssets::SetRoot(root_);
    // Layer names must be loaded before a template is read, because the camera's culling mask is
    // written with names.
    ASSERT_TRUE(LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                               h_.engine().layers())
                    .ok());
    RegisterRenderComponents(registry_);
    RegisterParticleComponents(registry_);
    assets_ = std::make_unique<Assets>(registry_, h_.engine().layers(), root_);
    h_.engine().AddSystem(assets_.get());
  }
  void TearDown() override {
    // The engine was given a plain pointer, and assets_ is destroyed before h_ because members go
    // in reverse order. Removing the system here keeps the engine from holding a dead pointer.
    h_.engine().RemoveSystem(assets_.get());
    RenderAssets::SetRoot({});
    std::filesystem::remove_all(root_);
  }
  void Write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << text;
  }
  SceneObject* Make(const std::string& path) {
    auto made = assets_->Instantiate(h_.scene(), path);
    // ASSERT macros cannot be used in a function that returns a value, so a failure is recorded
    // here and null is returned. The calling test must check for null before going on.
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value() : nullptr;
  }

  std::filesystem::path root_;
  Harness h_;
  TypeRegistry registry_;
  std::unique_ptr<Assets> assets_;
};

// Asset paths are relative to the root and leave out the extension. A material is either such a
// path or an object written in place, a colour is a list or a hex string, and a particle value is
// one number or a [min, max] pair. The id "rock" lets the Fire object refer to the Rock object's
// renderer.
constexpr const char* kStage = R"({
  "objects": [{"name": "Stage", "children": [
    {"name": "Camera", "components": [{"type": "Camera", "fields": {
        "fieldOfView": 40, "clearFlags": "SolidColor", "backgroundColor": "#102030",
        "cullingMask": ["Default", "UI"], "rect": [0, 0.5, 1, 0.5], "depth": 2, "fog": false}}]},
    {"name": "Sun", "components": [{"type": "Light", "fields": {"color": [1, 0.9, 0.8], "intensity": 1.5}}]},
    {"name": "Rock", "id": "rock", "components": [{"type": "MeshRenderer", "fields": {
        "mesh": "Sphere", "sortingOrder": 4,
        "materials": ["materials/stone",
                      {"shader": "Water", "properties": {"_WaveScale": 2, "_DeepColor": "#000080"}}]}}]},
    {"name": "Knife", "components": [{"type": "MeshRenderer", "fields": {"mesh": "meshes/blade"}}]},
    {"name": "Body", "children": [{"name": "hips", "children": [{"name": "head"}]}],
     "components": [{"type": "SkinnedMeshRenderer", "fields": {
        "boneNames": ["hips", "head"],
        "parts": [{"mesh": "Capsule", "bone": 0}, {"mesh": "Sphere", "bone": 1, "position": [0, 0.2, 0],
                   "rotation": [0, 90, 0], "scale": [0.5, 0.5, 0.5], "materialSlot": 1}]}}]},
    {"name": "Path", "components": [{"type": "LineRenderer", "fields": {
        "positions": [[0, 0, 0], [1, 2, 3]], "startWidth": 0.3, "startColor": "#ff0000", "loop": true}}]},
    {"name": "Comet", "components": [{"type": "TrailRenderer", "fields": {"time": 0.2, "widthMultiplier": 2}}]},
    {"name": "Fire", "components": [{"type": "ParticleSystem", "fields": {
        "main": {"duration": 2, "loop": false, "startLifetime": [1, 2], "startSpeed": 3,
                 "startColor": {"min": [1, 0, 0], "max": "#ffff00"}, "gravityModifier": 0.5,
                 "simulationSpace": "World", "scalingMode": "Local", "playOnAwake": false},
        "emission": {"rateOverTime": 40, "bursts": [{"time": 0.5, "minCount": 3, "maxCount": 6, "cycles": 2}]},
        "shape": {"shapeType": "MeshRenderer", "meshRenderer": {"ref": "rock", "component": "MeshRenderer"}},
        "colorOverLifetime": {"enabled": true,
                              "color": {"colorKeys": [{"color": [1, 1, 1], "time": 0}], "alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]}},
        "renderer": {"renderMode": "StretchedBillboard", "lengthScale": 3},
        "materials": [{"shader": "Particles", "blend": "Additive", "properties": {"_MainTex": "textures/grass"}}]}}]}
  ]}]
})";

TEST_F(RenderAuthoring, AStageFileSetsEveryKindOfRenderField) {
  Write("materials/stone.json",
        R"({"shader": "Standard", "properties": {"_Color": [0.5, 0.5, 0.5], "_Grayscale": 3, "_MainTex": "textures/grass"}})");
  Write("meshes/blade.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  // The template is written last, but what matters is that all three files exist before Make(),
  // which loads the assets the template names.
  Write("templates/stage.json", kStage);
  SceneObject* stage = Make("templates/stage");
  ASSERT_NE(stage, nullptr);
  Scene& scene = h_.scene();

  auto* camera = scene.Find("Camera")->GetComponent<Camera>();
  EXPECT_EQ(camera->fieldOfView, 40);
  EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
  // The mask has one bit for each layer: Default is layer 0 and UI is layer 5, so the value is 1 +
  // 32 = 33.
  EXPECT_EQ(camera->cullingMask, (1u << 0) | (1u << 5));
  EXPECT_EQ(camera->rect, (Rect{0, 0.5f, 1, 0.5f}));
  EXPECT_FALSE(camera->fog);
  EXPECT_EQ(scene.Find("Sun")->GetComponent<Light>()->intensity, 1.5f);

  auto* rock = scene.Find("Rock")->GetComponent<MeshRenderer>();
  // This compares pointers: the template must end up with the same mesh object that Builtin()
  // returns, not an equal copy.
  EXPECT_EQ(rock->mesh, Mesh::Builtin("Sphere"));
  EXPECT_EQ(rock->sortingOrder, 4);
  ASSERT_EQ(rock->sharedMaterials.size(), 2u);
  const Material& stone = *rock->sharedMaterials[0];
  EXPECT_EQ(stone.GetFloat("_Grayscale"), 3);
  EXPECT_EQ(stone.color(), (Color{0.5f, 0.5f, 0.5f, 1}));
  ASSERT_NE(stone.mainTexture(), nullptr);
  // The texture is green all over, so any pixel would do; a failed load would show magenta
  // instead.
  EXPECT_EQ(stone.mainTexture()->GetPixel(1, 1), Color::green);
  EXPECT_EQ(RenderAssets::LoadMaterial("materials/stone"), rock->sharedMaterials[0]) << "shared once loaded";
  const Material& water = *rock->sharedMaterials[1];
  EXPECT_EQ(water.shader, "Water");
  EXPECT_EQ(water.blend, BlendMode::Transparent) << "the water shader's own default";
  EXPECT_EQ(water.GetFloat("_WaveScale"), 2);
  // The hex byte 80 is 128, so blue is 128 / 255, about 0.502. Six digits carry no alpha, which
  // then becomes 1.
  EXPECT_EQ(water.GetColor("_DeepColor"), (Color{0, 0, 128.0f / 255, 1}));

  auto* knife = scene.Find("Knife")->GetComponent<MeshRenderer>();
  ASSERT_NE(knife->mesh, nullptr);
  // Three indices prove that the one-triangle file was read, since the cube used for a missing
  // mesh has 36.
  EXPECT_EQ(knife->mesh->indices.size(), 3u);

  auto* body = scene.Find("Body")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_EQ(body->parts.size(), 2u);
  EXPECT_EQ(body->parts[1].bone, 1);
  EXPECT_EQ(body->parts[1].materialSlot, 1);
  EXPECT_FLOAT_EQ(body->parts[1].scale.x, 0.5f);
  // The angles are stored as a rotation and converted back, so 90 is compared with a tolerance.
  EXPECT_NEAR(body->parts[1].rotation.eulerAngles().y, 90, 1e-3f);
  // Bound by name under the body when it woke.
  ASSERT_EQ(body->bones().size(), 2u);
  EXPECT_EQ(body->bones()[1]->gameObject()->name(), "head");

  auto* line = scene.Find("Path")->GetComponent<LineRenderer>();
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_TRUE(line->loop);
  EXPECT_EQ(line->startColor, Color::red);
  EXPECT_EQ(scene.Find("Comet")->GetComponent<TrailRenderer>()->time, 0.2f);

  auto* fire = scene.Find("Fire")->GetComponent<ParticleSystem>();
  // The pair [1, 2] fills min and max in that order, while startSpeed is written as the single
  // number 3 and is read back through min.
  EXPECT_EQ(fire->main.startLifetime.min, 1);
  EXPECT_EQ(fire->main.startLifetime.max, 2);
  EXPECT_EQ(fire->main.startSpeed.min, 3);
  EXPECT_EQ(fire->main.startColor.min, Color::red);
  EXPECT_EQ(fire->main.startColor.max, (Color{1, 1, 0, 1}));
  EXPECT_EQ(fire->main.simulationSpace, ParticleSimulationSpace::World);
  EXPECT_EQ(fire->main.scalingMode, ParticleScalingMode::Local);
  EXPECT_FALSE(fire->isPlaying()) << "playOnAwake off";
  ASSERT_EQ(fire->emission.bursts.size(), 1u);
  EXPECT_EQ(fire->emission.bursts[0].maxCount, 6);
  EXPECT_EQ(fire->shape.shapeType, ParticleShapeType::MeshRenderer);
  // The reference names an object id and a component type, and must resolve to the very renderer
  // created for Rock in this scene.
  EXPECT_EQ(fire->shape.meshRenderer.get(), rock);
  EXPECT_TRUE(fire->colorOverLifetime.enabled);
  // The alpha keys run from 1 at time 0 to 0 at time 1, so a particle is fully transparent at the
  // end of its life.
  EXPECT_NEAR(fire->colorOverLifetime.color.Evaluate(1).a, 0, 1e-5f);
  EXPECT_EQ(fire->rendering.renderMode, ParticleRenderMode::StretchedBillboard);
  ASSERT_EQ(fire->sharedMaterials.size(), 1u);
  EXPECT_EQ(fire->sharedMaterial()->blend, BlendMode::Additive);
}

TEST_F(RenderAuthoring, BrokenAssetsGiveVisibleStandInsAndOneWarningEach) {
  Write("materials/broken.json", R"({"shader": "Standard", "blend": "Sometimes"})");
  Write("materials/notjson.json", "{ nope");
  struct Case {
    const char* path;
    const char* mention;
  };
  // The three failures are a file that does not exist, valid JSON with an unknown blend name, and
  // text that is not JSON. For the second, the warning must point at the field, so "/blend" is
  // looked for instead of the file name.
  const Case cases[] = {
      {"materials/missing", "materials/missing"},
      {"materials/broken", "/blend"},
      {"materials/notjson", "materials/notjson"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The capture lives for one case, so the total of one line proves that a failure does not log
    // twice.
    LogCapture log(LogCapture::Console::Silence);
    auto m = RenderAssets::LoadMaterial(c.path);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->color(), Color::magenta);
    EXPECT_EQ(log.Count(LogLevel::Warning, {c.mention}), 1u);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  LogCapture log(LogCapture::Console::Silence);
  EXPECT_TRUE(RenderAssets::LoadTexture("textures/none")->isFallback());
  EXPECT_EQ(RenderAssets::LoadMesh("meshes/none")->indices.size(), 36u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(RenderAuthoring, ClipsAnimateARenderersOwnMaterial) {
  auto shared = Material::Create();
  SceneObject* o = h_.Create("Enemy");
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Builtin("Cube");
  r->SetSharedMaterial(shared);
  auto clip = std::make_shared<AnimationClip>();
  // The curve runs from value 1 at time 0 to value 3 at time 1, so halfway it gives 2. The alpha
  // curve below falls from 1 to 0 and gives 0.5 at the same time.
  clip->SetCurve("", "_Grayscale", AnimationCurve::Linear(0, 1, 1, 3));
  clip->SetCurve("", "_Color.a", AnimationCurve::Linear(0, 1, 1, 0));
  auto* animation = o->AddComponent<Animation>();
  animation->clip = clip;
  // With automatic play off, the step below does not start the clip, and the test picks the moment
  // itself with Play() and Evaluate().
  animation->playAutomatically = false;
  h_.Step();
  animation->Play();
  animation->Evaluate(0.5f);
  EXPECT_NEAR(r->sharedMaterial()->GetFloat("_Grayscale"), 2, 1e-4f);
  EXPECT_NEAR(r->sharedMaterial()->color().a, 0.5f, 1e-4f);
  // Animating made the renderer take its own copy, and sharedMaterial() now returns that copy.
  // Without it, every renderer using the shared material would change too.
  EXPECT_NE(r->sharedMaterial(), shared);
  EXPECT_EQ(shared->GetFloat("_Grayscale"), 1) << "the shared material is left alone";
  // The result -1 means the name cannot be animated here: q is not a colour channel, and
  // localPosition.x is not a material property.
  EXPECT_EQ(r->FindAnimatedFloat("_Color.q"), -1);
  EXPECT_EQ(r->FindAnimatedFloat("localPosition.x"), -1);
}

}  // namespace
}  // namespace kp
