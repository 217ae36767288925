#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Random.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/render/UiDrawList.h"
#include "platform/scene/Scene.h"
#include "platform/testing/Harness.h"
#include "platform/window/Window.h"

namespace {

using namespace kp;

// Twenty interface elements: panels, a bar and rows of glyph-sized quads.
class BenchCanvas : public Component, public UiDrawSource {
 public:
  const Camera* camera = nullptr;
  std::shared_ptr<Texture> atlas = std::make_shared<Texture>(256, 256, Color::white);
  void BuildUiDrawList(UiDrawList& out) override {
    UiCanvasDraw& c = out.AddCanvas();
    for (int i = 0; i < 20; ++i) {
      UiQuad q;
      const float x = 40.0f + (i % 4) * 165.0f, y = 60.0f + (i / 4) * 90.0f;
      const float w = i % 5 == 0 ? 150.0f : 120.0f, h = i % 5 == 0 ? 70.0f : 40.0f;
      q.corners[0] = {x, y, 0};
      q.corners[1] = {x, y + h, 0};
      q.corners[2] = {x + w, y + h, 0};
      q.corners[3] = {x + w, y, 0};
      q.color = Color::HSVToRGB(i / 20.0f, 0.6f, 0.9f);
      q.color.a = 0.85f;
      q.texture = i % 2 ? atlas.get() : nullptr;
      c.quads.push_back(q);
    }
  }
};

std::shared_ptr<Material> Lit(Color c) {
  auto m = Material::Create("Standard");
  m->SetColor(c);
  return m;
}

// A stage: a ground, 300 lit meshes of four shapes and six materials spread
// along a path, three particle systems, twenty interface elements, fog and sky.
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
  scene.CreateObject("Canvas")->AddComponent<BenchCanvas>();
}

void BM_RenderFrame(benchmark::State& state) {
  std::string error;
  WindowOptions options;
  options.headless = true;
  auto window = Window::Open(options, error);
  if (!window) {
    state.SkipWithError(("no headless OpenGL context: " + error).c_str());
    return;
  }
  Harness h;
  RenderSystem render(h.engine());
  if (!render.InitializeGl(&Window::GetProcAddress)) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  render.SetScreenSize(720, 1280);
  h.engine().AddSystem(&render);
  BuildStage(h, render);
  h.Step(30);  // particles fill up, programs and buffers are made
  render.Finish();
  for (auto _ : state) {
    h.Step();
    render.Finish();
  }
  state.counters["drawCalls"] = render.stats().drawCalls;
  state.counters["meshes"] = render.stats().meshesDrawn;
  state.counters["culled"] = render.stats().meshesCulled;
  if (const char* out = std::getenv("KNIFEPATH_BENCH_FRAME")) {
    Texture frame(1, 1);
    if (render.ReadFrame(frame)) frame.SavePng(out);
  }
  h.engine().RemoveSystem(&render);
  render.ShutdownDevice();
}
// A frame of the stage at 720x1280 on the software rasterizer; goal: under
// 16.7 ms with LP_NUM_THREADS=2.
BENCHMARK(BM_RenderFrame)->Name("BM_RenderFrame/stage")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
