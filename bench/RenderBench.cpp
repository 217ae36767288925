#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/math/Random.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"

namespace {

using namespace kp;

// Twenty interface elements of a game screen: panels, a filled bar, texts,
// buttons, a toggle and a slider on an overlay canvas.
void BuildHud(Scene& scene) {
  Canvas* canvas = UiFactory::CreateCanvas(scene, "HUD");
  Transform* root = canvas->transform();
  UiFactory::CreateImage(scene, "Top bar", root, {0, 880}, {1080, 160}, {0, 0, 0, 0.5f});
  UiFactory::CreateText(scene, "Level", root, {-380, 880}, {300, 80}, "Level 12", 48);
  UiFactory::CreateText(scene, "Coins", root, {380, 880}, {300, 80}, "1 250", 48);
  UiFactory::CreateImage(scene, "Coin icon", root, {230, 880}, {70, 70}, {1, 0.8f, 0.1f, 1});
  UiFactory::CreateImage(scene, "Progress back", root, {0, 760}, {700, 40}, {0.2f, 0.2f, 0.3f, 1});
  Image* fill = UiFactory::CreateImage(scene, "Progress", root, {0, 760}, {700, 40}, {0.3f, 0.9f, 0.4f, 1});
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->fillAmount = 0.6f;
  UiFactory::CreateText(scene, "Stage", root, {0, 700}, {500, 60}, "Stage 3 / 5", 40);
  for (int i = 0; i < 5; ++i)
    UiFactory::CreateImage(scene, "Knife", root, {-400.0f + i * 90, -820}, {70, 70}, {0.9f, 0.9f, 0.95f, 0.9f});
  UiFactory::CreateButton(scene, "Pause", root, {440, 700}, {120, 120}, "II");
  UiFactory::CreateButton(scene, "Booster", root, {400, -820}, {200, 120}, "Boost");
  UiFactory::CreateText(scene, "Hint", root, {0, -600}, {800, 80}, "Tap to throw", 56);
  UiFactory::CreateToggle(scene, "Sound", root, {-440, 700}, {90, 90});
  UiFactory::CreateSlider(scene, "Fever", root, {0, -700}, {600, 40});
}

std::shared_ptr<Material> Lit(Color c) {
  auto m = Material::Create("Standard");
  m->SetColor(c);
  return m;
}

// A stage: a ground, 300 lit meshes of four shapes and six materials spread
// along a path, three particle systems, a HUD of twenty elements, fog and sky.
void BuildStage(Harness& h, RenderSystem& render) {
  Scene& scene = h.scene();
  render.settings.fog = true;
  render.settings.fogColor = {0.7f, 0.78f, 0.86f, 1};
  render.settings.fogDensity = 0.02f;
  auto sky = Material::Create("Skybox/Gradient");
  render.settings.skybox = sky;

  SceneObject* cam = scene.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 5, -10});
  cam->transform()->LookAt({0, 1, 12});
  cam->AddComponent<Camera>()->farClipPlane = 200;
  scene.CreateObject("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, -30, 0});

  SceneObject* ground = scene.CreateObject("Ground");
  ground->transform()->SetLocalScale({4, 1, 12});
  ground->transform()->SetPosition({0, 0, 50});
  auto* g = ground->AddComponent<MeshRenderer>();
  g->mesh = Mesh::Builtin("Plane");
  g->SetSharedMaterial(Lit({0.4f, 0.6f, 0.35f, 1}));

  const char* meshes[] = {"Cube", "Sphere", "Capsule", "Cylinder"};
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < 6; ++i) materials.push_back(Lit(Color::HSVToRGB(i / 6.0f, 0.6f, 0.85f)));
  Random random(7);
  for (int i = 0; i < 300; ++i) {
    SceneObject* o = scene.CreateObject("Prop");
    o->transform()->SetPosition({random.Range(-15.0f, 15.0f), 0.5f, random.Range(0.0f, 100.0f)});
    o->transform()->SetEulerAngles({0, random.Range(0.0f, 360.0f), 0});
    o->transform()->SetLocalScale(Vec3::one * random.Range(0.4f, 1.2f));
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Builtin(meshes[i % 4]);
    r->SetSharedMaterial(materials[i % 6]);
  }
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = scene.CreateObject("Effect");
    o->transform()->SetPosition({-4.0f + 4.0f * i, 1.5f, 6});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 1.5f;
    ps->main.startSpeed = 2;
    ps->main.startSize = 0.3f;
    ps->emission.rateOverTime = 60;
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->shape.radius = 0.3f;
  }
  BuildHud(scene);
}

// Steps and draws the scene frame after frame at 720x1280, waiting for each
// frame's pixels; reports where the time went: handing the frame to the
// rasterizer (engine step, draw calls, vertex work) and waiting for it.
void MeasureFrames(benchmark::State& state, Harness& h, RenderSystem& render, const std::string& scene) {
  h.Step(30);  // particles fill up, programs and buffers are made
  render.Finish();
  double submitted = 0, waited = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    h.Step();
    const auto handed = Clock::now();
    render.Finish();
    submitted += std::chrono::duration<double, std::milli>(handed - start).count();
    waited += std::chrono::duration<double, std::milli>(Clock::now() - handed).count();
  }
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["submitMs"] = submitted / frames;
  state.counters["finishMs"] = waited / frames;
  state.counters["drawCalls"] = render.stats().drawCalls;
  state.counters["meshes"] = render.stats().meshesDrawn;
  state.counters["culled"] = render.stats().meshesCulled;
  state.counters["uiQuads"] = render.stats().uiQuads;
  state.counters["triangles"] = render.stats().triangles;
  state.counters["skyCells"] = render.stats().skyCells;
  state.counters["dynamicVertices"] = render.stats().dynamicVertices;
  // KNIFEPATH_BENCH_FRAME=frame keeps the last frame, to see what was
  // measured: frame-stage.png, frame-water.png.
  if (const char* out = std::getenv("KNIFEPATH_BENCH_FRAME")) {
    Texture frame(1, 1);
    if (render.ReadFrame(frame)) frame.SavePng(std::string(out) + "-" + scene + ".png");
  }
}

// The offscreen context, the engine with input, interface and renderer.
struct OffscreenBench {
  std::unique_ptr<Window> window;
  Harness h;
  Input input;
  UiSystem ui{h.engine(), input};
  RenderSystem render{h.engine()};
  bool running = false;

  // False (and the benchmark skipped) without an OpenGL context.
  bool Open(benchmark::State& state) {
    std::string error;
    WindowOptions options;
    options.headless = true;
    window = Window::Open(options, error);
    if (!window) {
      state.SkipWithError(("no headless OpenGL context: " + error).c_str());
      return false;
    }
    if (!render.InitializeGl(&Window::GetProcAddress)) {
      state.SkipWithError("the renderer did not start");
      return false;
    }
    h.engine().AddSystem(&input);
    h.engine().AddSystem(&ui);
    render.SetScreenSize(720, 1280);
    h.engine().AddSystem(&render);
    running = true;
    return true;
  }
  ~OffscreenBench() {
    if (!running) return;
    h.engine().RemoveSystem(&render);
    h.engine().RemoveSystem(&ui);
    h.engine().RemoveSystem(&input);
    render.ShutdownDevice();
  }
};

void BM_RenderFrame(benchmark::State& state) {
  OffscreenBench bench;
  if (!bench.Open(state)) return;
  BuildStage(bench.h, bench.render);
  MeasureFrames(state, bench.h, bench.render, "stage");
}
// A frame of the stage at 720x1280 on the software rasterizer; goal: under
// 16.7 ms with LP_NUM_THREADS=2.
BENCHMARK(BM_RenderFrame)->Name("BM_RenderFrame/stage")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The harbour's open water below the horizon, seen from the avatar's eye: the
// costliest surface of the game (light, waves and ripples worked out per
// pixel, then blended).
void BM_RenderWater(benchmark::State& state) {
  OffscreenBench bench;
  if (!bench.Open(state)) return;
  RenderSystem& render = bench.render;
  Scene& scene = bench.h.scene();
  render.settings.fog = true;
  render.settings.skybox = Material::Create("Skybox/Gradient");
  SceneObject* cam = scene.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform()->SetPosition({0, 2.6f, 0});
  cam->transform()->SetEulerAngles({10, 0, 0});
  cam->AddComponent<Camera>()->farClipPlane = 400;
  scene.CreateObject("Sun")->AddComponent<Light>()->transform()->SetEulerAngles({50, -30, 0});
  SceneObject* water = scene.CreateObject("Water");
  water->transform()->SetLocalScale({16, 1, 20});
  water->transform()->SetPosition({0, -3.5f, 30});
  auto* r = water->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Builtin("Plane");
  auto material = Material::Create("Water");
  material->SetColor(Color{0.184f, 0.498f, 0.659f, 0.8f});  // the harbour's
  r->SetSharedMaterial(material);
  MeasureFrames(state, bench.h, render, "water");
}
BENCHMARK(BM_RenderWater)->Name("BM_RenderFrame/water")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
