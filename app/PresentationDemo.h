/*
 * Builds a demo scene in three steps on one Scene: the 3D stage, an animated box and the
 * interface. Small components attached to the objects drive the motion on each update, so the
 * builders run once and need no further stepping by the caller. The renderer's settings are
 * shared: the stage builder writes the fog density and the interface builder reads it back for its
 * slider, so the stage has to be built first. Layer 5 splits the picture, since the main camera
 * leaves it out and the interface's camera draws nothing else.
 */
#pragma once

// `knifepath --demo presentation`: one scene that shows what the engine can
// draw and play — lit shapes in fog under a sky, the material effects, water,
// a trail, particle bursts, a line, a sprite, an object driven by an animator,
// and an interface (image, filled bar, text, a button that plays a sound, a
// toggle, a slider, a 3D model drawn by the interface's camera).

#include <cmath>
#include <memory>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/math/Gradient.h"
#include "platform/math/Mathf.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"

namespace kp::demo {

// Turns its object about local y, in degrees per second.
class Spinner : public Component {
 public:
  float degreesPerSecond = 45;
  void Update() override { transform()->Rotate({0, degreesPerSecond * time().deltaTime(), 0}); }
};

// Circles the start position in the x-z plane, bobbing up and down.
class Orbiter : public Component {
 public:
  float radius = 1.5f;
  float period = 3;  // seconds per turn
  // The centre is read once, so the object has to be in place before Start runs. Moving it later
  // has no lasting effect, because Update writes the position anew from the centre.
  void Start() override { centre_ = transform()->position(); }
  void Update() override {
    // The angle comes from the clock and not from added steps, so rounding errors do not pile up.
    // With a period of 3, a reading of 0.75 s is a quarter turn and gives the offset {0, 0,
    // radius}. The height uses twice the angle, so the object rises and sinks two times per turn.
    const float a = static_cast<float>(time().time()) * Mathf::PI * 2 / period;
    transform()->SetPosition(centre_ + Vec3{std::cos(a) * radius, 0.4f * std::sin(a * 2), std::sin(a) * radius});
  }

 private:
  Vec3 centre_;
};

// Sweeps a material float from `from` to `to` over `seconds`, holds, and starts over.
class MaterialSweep : public Component {
 public:
  std::shared_ptr<Material> material;
  const char* property = "_Amount";
  float from = 0;
  float to = 2;
  float seconds = 2;
  float hold = 0.8f;
  float phase = 0;  // seconds added to the clock
  void Update() override {
    if (!material) return;
    const float cycle = seconds + hold;
    const float t = std::fmod(static_cast<float>(time().time()) + phase, cycle);
    // The min makes the hold: with the defaults, t = 1 is half way and gives the value 1, while t
    // = 2.4 gives 1.2, is cut to 1 and stays at `to` until the round of 2.8 s wraps. `seconds`
    // must stay above zero because it divides here.
    material->SetFloat(property, from + (to - from) * std::min(t / seconds, 1.0f));
  }
};

// Fills an image back and forth over `period` seconds and writes the percentage.
class BarFiller : public Component {
 public:
  Handle<Image> bar;
  Handle<Text> label;
  float period = 5;
  void Update() override {
    const float t = std::fmod(static_cast<float>(time().time()), period) / period;
    // Folds the rising share into a triangle, so the bar comes back down without a jump. With a
    // period of 5, both 1.25 s (t = 0.25) and 3.75 s (t = 0.75) give 0.5, written as 50%.
    const float fill = t < 0.5f ? t * 2 : 2 - t * 2;
    if (bar) bar->fillAmount = fill;
    if (label) label->text = "Power " + std::to_string(static_cast<int>(std::lround(fill * 100))) + "%";
  }
};

// Pulls the animator's trigger "next" every `every` seconds.
class TriggerTimer : public Component {
 public:
  float every = 1.6f;
  void Update() override {
    elapsed_ += time().deltaTime();
    if (elapsed_ < every) return;
    // Subtracting instead of setting to zero keeps the overshoot, so the pulls hold their average
    // pace: 1.61 s elapsed leaves 0.01 s towards the next wait. One update pulls at most once,
    // even after a long frame.
    elapsed_ -= every;
    if (auto* a = GetComponent<Animator>()) a->SetTrigger("next");
  }

 private:
  float elapsed_ = 0;
};

// Places the object in world space; callers that parent it afterwards set the local values again.
// `material` may be null when the caller assigns one later, as the comet does. The material is
// shared, so a later change to it shows on the other objects that hold it, which the material
// sweeps rely on.
inline SceneObject* AddShape(Scene& scene, const char* name, const char* mesh, Vec3 position,
                             std::shared_ptr<Material> material, Vec3 scale = Vec3::one) {
  SceneObject* o = scene.CreateObject(name);
  o->transform()->SetPosition(position);
  o->transform()->SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = Mesh::Builtin(mesh);
  r->SetSharedMaterial(std::move(material));
  return o;
}

inline std::shared_ptr<Material> Lit(Color c) {
  auto m = Material::Create("Standard");
  m->SetColor(c);
  return m;
}

// A checkerboard with a border, for textured surfaces and the sprite.
inline std::shared_ptr<Texture> Checker(int size, Color a, Color b) {
  // Starts filled with `a`, so the loop writes just the `b` squares. `size` must be at least 8, or
  // size / 8 is zero and the loop divides by it. At 64 a square is 8 pixels wide: pixel (8, 0)
  // gives 1 + 0, odd, so `b`; pixel (8, 8) gives 2, so it stays `a`.
  auto t = std::make_shared<Texture>(size, size, a);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (((x / (size / 8)) + (y / (size / 8))) % 2) t->SetPixel(x, y, b);
  t->filterMode = FilterMode::Point;
  return t;
}

// The 3D half of the presentation scene. `render` may be null (no renderer).
inline void BuildPresentation3D(Scene& scene, RenderSystem* render) {
  if (render) {
    // A reference and not a copy, so the writes below reach the renderer itself and outlast this
    // function.
    RenderSettings& s = render->settings;
    s.fog = true;
    s.fogColor = {0.70f, 0.78f, 0.86f, 1};
    s.fogDensity = 0.045f;
    s.ambientSkyColor = {0.52f, 0.58f, 0.68f, 1};
    s.ambientGroundColor = {0.30f, 0.28f, 0.25f, 1};
    auto sky = Material::Create("Skybox/Gradient");
    sky->SetColor("_TopColor", {0.16f, 0.36f, 0.75f, 1});
    sky->SetColor("_HorizonColor", {0.72f, 0.80f, 0.88f, 1});
    sky->SetColor("_BottomColor", {0.45f, 0.47f, 0.5f, 1});
    sky->SetFloat("_Exponent", 0.6f);
    s.skybox = sky;
  }

  SceneObject* camera = scene.CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform()->SetPosition({0, 5.5f, -11.5f});
  camera->transform()->LookAt({0, 0.2f, 3.5f});
  auto* cam = camera->AddComponent<Camera>();
  cam->fieldOfView = 62;
  cam->farClipPlane = 300;
  // The interface's layer is drawn by the interface's own camera.
  cam->cullingMask = kAllLayers & ~(1u << 5);

  SceneObject* sun = scene.CreateObject("Sun");
  sun->transform()->SetEulerAngles({48, -35, 0});
  auto* light = sun->AddComponent<Light>();
  light->color = {1, 0.95f, 0.86f, 1};
  light->intensity = 1.05f;

  // Ground, with a pond of water cut into one side.
  auto groundMat = Lit({0.42f, 0.62f, 0.34f, 1});
  AddShape(scene, "Ground", "Plane", {0, 0, 20}, groundMat, {6, 1, 6});
  auto water = Material::Create("Water");
  water->SetColor("_Color", {0.30f, 0.66f, 0.78f, 0.75f});
  water->SetColor("_DeepColor", {0.04f, 0.20f, 0.36f, 1});
  water->SetFloat("_WaveScale", 0.6f);
  // The pond is a second plane lying 0.08 above the ground at y 0. At equal heights the two
  // surfaces would fight over the same depth and flicker.
  AddShape(scene, "Pond", "Plane", {3.3f, 0.08f, 1.2f}, water, {0.35f, 1, 0.45f});

  // The lit shapes on a row, spinning.
  struct Shape {
    const char* name;
    const char* mesh;
    Vec3 at;
    Color color;
  };
  const Shape shapes[] = {
      {"Cube", "Cube", {-3.0f, 0.5f, 0}, {0.86f, 0.18f, 0.16f, 1}},
      {"Sphere", "Sphere", {-1.5f, 0.5f, 0.3f}, {0.95f, 0.78f, 0.15f, 1}},
      {"Capsule", "Capsule", {0, 1.0f, 0.5f}, {0.2f, 0.45f, 0.9f, 1}},
      {"Cylinder", "Cylinder", {1.5f, 1.0f, 0.3f}, {0.62f, 0.3f, 0.82f, 1}},
  };
  for (const Shape& s : shapes) {
    // The mesh names are C strings, so they are wrapped in std::string to compare the letters and
    // not the addresses. The capsule and the cylinder are scaled to half height; the cube and the
    // sphere keep full scale.
    SceneObject* o = AddShape(scene, s.name, s.mesh, s.at, Lit(s.color), s.mesh == std::string("Capsule") || s.mesh == std::string("Cylinder") ? Vec3{1, 0.5f, 1} : Vec3::one);
    o->AddComponent<Spinner>()->degreesPerSecond = 40;
  }

  // Material meanings on a second row: grey (_Grayscale 3), icing over, crumbling away, textured.
  auto grey = Lit({0.86f, 0.18f, 0.16f, 1});
  grey->SetFloat("_Grayscale", 3);
  AddShape(scene, "Grey cube", "Cube", {-3.0f, 0.5f, 2.6f}, grey);
  auto ice = Lit({0.86f, 0.5f, 0.3f, 1});
  AddShape(scene, "Freezing sphere", "Sphere", {-1.2f, 0.6f, 2.8f}, ice, {1.2f, 1.2f, 1.2f});
  auto thanos = Lit({0.35f, 0.7f, 0.4f, 1});
  thanos->SetColor("_EdgeColor", {1.0f, 0.55f, 0.1f, 1});
  AddShape(scene, "Crumbling capsule", "Capsule", {0.7f, 1.0f, 3.0f}, thanos);
  auto textured = Lit(Color::white);
  textured->SetMainTexture(Checker(64, {0.95f, 0.95f, 0.9f, 1}, {0.2f, 0.25f, 0.35f, 1}));
  AddShape(scene, "Checker box", "Cube", {2.6f, 0.6f, 3.2f}, textured, {1.2f, 1.2f, 1.2f})
      ->AddComponent<Spinner>()
      ->degreesPerSecond = -25;
  {
    SceneObject* o = scene.CreateObject("Material sweeps");
    auto* a = o->AddComponent<MaterialSweep>();
    a->material = ice;
    a->property = "_DissolveAmount";
    a->seconds = 2;
    // The phases set the two sweeps apart. When the clock reads 0, this one is 1.2 s into its 2 s,
    // so its value is 1.2; it reaches 2 at 0.8 s, holds, and starts over at 1.6 s.
    a->phase = 1.2f;
    auto* b = o->AddComponent<MaterialSweep>();
    b->material = thanos;
    b->property = "_Amount";
    b->seconds = 1.4f;
    b->hold = 1.2f;
    b->phase = 0.9f;
  }

  // Pillars marching into the fog.
  auto stone = Lit({0.78f, 0.74f, 0.68f, 1});
  for (int i = 0; i < 14; ++i) {
    const float z = 6 + i * 4.0f;
    AddShape(scene, "Pillar", "Cube", {-4.5f, 1.5f, z}, stone, {0.8f, 3, 0.8f});
    AddShape(scene, "Pillar", "Cube", {4.5f, 1.5f, z}, stone, {0.8f, 3, 0.8f});
  }

  // A glowing ball orbiting the row, leaving a trail.
  {
    SceneObject* o = AddShape(scene, "Comet", "Sphere", {0, 1.6f, 1.2f}, nullptr, {0.3f, 0.3f, 0.3f});
    auto glow = Material::Create("Unlit");
    glow->SetColor({1, 0.85f, 0.4f, 1});
    o->GetComponent<MeshRenderer>()->SetSharedMaterial(glow);
    auto* orbit = o->AddComponent<Orbiter>();
    orbit->radius = 3.4f;
    orbit->period = 3.2f;
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->time = 0.9f;
    trail->startWidth = 0.28f;
    trail->endWidth = 0.0f;
    trail->minVertexDistance = 0.05f;
    trail->startColor = {1, 0.75f, 0.2f, 0.95f};
    trail->endColor = {1, 0.2f, 0.1f, 0};
  }

  // Bursts of sparks over the row, and a steady puff of smoke.
  {
    SceneObject* o = scene.CreateObject("Burst");
    o->transform()->SetPosition({0.3f, 2.6f, 1.4f});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.duration = 1.6f;
    ps->main.startLifetime = {0.9f, 1.4f};
    ps->main.startSpeed = {2.5f, 4.5f};
    ps->main.startSize = {0.12f, 0.26f};
    ps->main.startColor = {Color{1, 0.85f, 0.3f, 1}, Color{1, 0.4f, 0.15f, 1}};
    ps->main.gravityModifier = 0.45f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 0;
    ps->emission.bursts.push_back({0.0f, 70, 90, 1, 0.01f, 1});
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->shape.radius = 0.2f;
    ps->colorOverLifetime.enabled = true;
    // The second list fades the alpha over the particle's life, counted from 0 to 1: opaque until
    // 0.6, then down to nothing at the end. A spark that lives 1 s starts to fade after 0.6 s.
    ps->colorOverLifetime.color.SetKeys({{Color::white, 0}, {Color::white, 1}}, {{1, 0}, {1, 0.6f}, {0, 1}});
    ps->rendering.renderMode = ParticleRenderMode::StretchedBillboard;
    ps->rendering.lengthScale = 1.5f;
    ps->rendering.velocityScale = 0.06f;
    auto sparks = Material::Create("Particles");
    sparks->blend = BlendMode::Additive;
    ps->SetSharedMaterial(sparks);
  }
  {
    SceneObject* o = scene.CreateObject("Smoke");
    o->transform()->SetPosition({-3.0f, 1.1f, 2.6f});
    o->transform()->SetEulerAngles({-90, 0, 0});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.startLifetime = {1.8f, 2.4f};
    ps->main.startSpeed = {0.5f, 0.9f};
    ps->main.startSize = {0.35f, 0.6f};
    ps->main.startColor = {Color{0.9f, 0.9f, 0.92f, 0.55f}, Color{0.7f, 0.72f, 0.75f, 0.5f}};
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->emission.rateOverTime = 14;
    ps->shape.angle = 12;
    ps->shape.radius = 0.2f;
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 0.6f, 1, 1.8f);
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color.SetKeys({{Color::white, 0}}, {{0, 0}, {1, 0.15f}, {0, 1}});
    // Runs the system two seconds ahead, so that the first frame already shows a grown plume; 14 a
    // second makes about 28 puffs. It has to come after the settings above, which it uses.
    ps->Simulate(2.0f);
  }

  // A line zig-zagging over the ground, and a sprite sign on a post.
  {
    SceneObject* o = scene.CreateObject("Line");
    auto* line = o->AddComponent<LineRenderer>();
    for (int i = 0; i <= 12; ++i) line->positions.push_back({-3.5f + i * 0.6f, 0.08f, -1.4f + ((i % 2) ? 0.35f : -0.35f)});
    line->startWidth = 0.09f;
    line->endWidth = 0.09f;
    line->startColor = {0.1f, 0.9f, 1, 1};
    line->endColor = {1, 0.2f, 0.7f, 1};
  }
  {
    AddShape(scene, "Post", "Cylinder", {3.6f, 0.8f, 4.2f}, stone, {0.12f, 0.8f, 0.12f});
    SceneObject* o = scene.CreateObject("Sign");
    o->transform()->SetPosition({3.6f, 2.0f, 4.2f});
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->sprite = Sprite::FromTexture(Checker(64, {1, 0.85f, 0.2f, 1}, {0.15f, 0.15f, 0.15f, 1}));
    sprite->sprite->pixelsPerUnit = 64;
  }
}

// A box that hops and spins, switching between the two on an animator trigger.
inline void BuildAnimatedBox(Scene& scene) {
  // The root marks the place and the curves move its child, so the curve values are relative to
  // the root and the box can be put elsewhere without touching the clips.
  SceneObject* root = scene.CreateObject("Animated box");
  root->transform()->SetPosition({-1.9f, 0, 4.6f});
  SceneObject* box = AddShape(scene, "Box", "Cube", Vec3::zero, Lit({1.0f, 0.55f, 0.1f, 1}), {0.8f, 0.8f, 0.8f});
  box->transform()->SetParent(root->transform(), false);
  box->transform()->SetLocalPosition({0, 0.4f, 0});

  AnimationClip hop;
  hop.name = "Hop";
  hop.loop = true;
  // The curves find their target by the child's name, so renaming the box above would leave them
  // without one. The box rises from its resting height of 0.4 to 1.6 and is back after 0.8 s.
  hop.SetCurve("Box", "localPosition.y", AnimationCurve({{0, 0.4f}, {0.4f, 1.6f}, {0.8f, 0.4f}}));
  hop.SetCurve("Box", "localScale.y", AnimationCurve({{0, 0.55f}, {0.12f, 0.9f}, {0.68f, 0.9f}, {0.8f, 0.55f}}));
  AnimationClip spin;
  spin.name = "Spin";
  spin.loop = true;
  spin.SetCurve("Box", "localEulerAngles.y", AnimationCurve::Linear(0, 0, 0.8f, 360));
  // Holds the box at its resting height while it spins, because the switch may come when a hop has
  // it in the air.
  spin.SetCurve("Box", "localPosition.y", AnimationCurve::Constant(0, 0.8f, 0.4f));
  auto controller = std::make_shared<AnimatorController>();
  controller->AddParameter("next", AnimatorParameterType::Trigger);
  controller->AddState(hop).AddState(spin);
  controller->AddTransition("Hop", "Spin").conditions.push_back({"next", AnimatorConditionMode::Trigger, 0});
  controller->AddTransition("Spin", "Hop").conditions.push_back({"next", AnimatorConditionMode::Trigger, 0});
  auto* animator = root->AddComponent<Animator>();
  animator->SetController(controller);
  // Has to be on the same object as the animator, which its Update looks up there. Its default of
  // 1.6 s spans two rounds of either 0.8 s clip.
  root->AddComponent<TriggerTimer>();
}

// The interface: a canvas drawn by its own camera (layer "UI") over the bottom
// of the screen.
inline void BuildPresentationUi(Scene& scene, Engine& engine) {
  SceneObject* uiCameraObject = scene.CreateObject("UI Camera");
  uiCameraObject->transform()->SetPosition({0, -500, 0});
  auto* uiCamera = uiCameraObject->AddComponent<Camera>();
  uiCamera->depth = 1;
  // Clears the depth alone, so the main camera's picture stays while nothing in it can hide the
  // interface.
  uiCamera->clearFlags = CameraClearFlags::Depth;
  uiCamera->cullingMask = 1u << 5;
  uiCamera->fieldOfView = 60;
  uiCamera->nearClipPlane = 1;
  uiCamera->farClipPlane = 400;
  // The fog settings belong to the whole renderer, and a canvas 200 units away would sink into the
  // fog.
  uiCamera->fog = false;

  Canvas* canvas = UiFactory::CreateCanvas(scene, "Canvas", {1080, 1920}, CanvasRenderMode::ScreenSpaceCamera);
  canvas->worldCamera = uiCamera;
  canvas->planeDistance = 200;
  Transform* root = canvas->transform();

  Text* title = UiFactory::CreateText(scene, "Title", root, {0, 860}, {1000, 110}, "knifepath", 84);
  title->alignment = TextAnchor::MiddleCenter;
  title->color = Color::white;
  Text* subtitle = UiFactory::CreateText(scene, "Subtitle", root, {0, 770}, {1000, 70},
                                         "<color=#ffe066>engine</color> presentation", 46);
  subtitle->alignment = TextAnchor::MiddleCenter;
  subtitle->color = {0.95f, 0.97f, 1, 1};

  // Positions count from the centre of the 1920 high canvas: 600 high around -640 runs from -940
  // to -340, just above the bottom edge at -960. The controls below are placed relative to the
  // panel's own centre.
  Image* panel = UiFactory::CreateImage(scene, "Panel", root, {0, -640}, {1000, 600}, {0.08f, 0.1f, 0.16f, 0.78f});
  Transform* p = panel->transform();

  // A filled power bar with its label.
  UiFactory::CreateImage(scene, "Bar back", p, {-100, 210}, {700, 64}, {0.2f, 0.22f, 0.3f, 1});
  Image* fill = UiFactory::CreateImage(scene, "Bar fill", p, {-100, 210}, {700, 64}, {0.25f, 0.85f, 0.45f, 1});
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Horizontal;
  Text* power = UiFactory::CreateText(scene, "Power", p, {-100, 210}, {700, 64}, "Power", 38);
  power->alignment = TextAnchor::MiddleCenter;
  power->color = Color::white;
  auto* filler = panel->gameObject()->AddComponent<BarFiller>();
  filler->bar = fill;
  filler->label = power;

  // A button that plays a sound and counts its clicks.
  Button* button = UiFactory::CreateButton(scene, "Sound button", p, {-200, 70}, {460, 120}, "Play sound");
  Text* clicks = UiFactory::CreateText(scene, "Clicks", p, {250, 70}, {340, 80}, "clicks: 0", 40);
  clicks->color = {0.85f, 0.9f, 1, 1};
  auto* source = button->gameObject()->AddComponent<AudioSource>();
  if (AudioSystem* audio = AudioSystem::Of(engine)) source->clip = audio->LoadClip("audio/click");
  Handle<Text> clicksHandle(clicks);
  Handle<AudioSource> sourceHandle(source);
  // Shared, because the callback outlives this function and copies of it have to add to the same
  // number.
  auto count = std::make_shared<int>(0);
  button->onClick.Add([clicksHandle, sourceHandle, count] {
    ++*count;
    if (sourceHandle && sourceHandle->clip) sourceHandle->PlayOneShot(sourceHandle->clip);
    if (clicksHandle) clicksHandle->text = "clicks: " + std::to_string(*count);
  });

  // A toggle for the fog and a slider for its density.
  RenderSystem* render = engine.GetSystem<RenderSystem>();
  Toggle* fog = UiFactory::CreateToggle(scene, "Fog toggle", p, {-380, -70}, {80, 80});
  Text* fogLabel = UiFactory::CreateText(scene, "Fog label", p, {-160, -70}, {300, 80}, "Fog", 44);
  fogLabel->color = Color::white;
  fog->onValueChanged.Add([render](bool on) {
    if (render) render->settings.fog = on;
  });
  Slider* density = UiFactory::CreateSlider(scene, "Fog density", p, {-100, -200}, {700, 50});
  density->minValue = 0.005f;
  density->maxValue = 0.09f;
  // The fallback equals the density that the stage builder sets. In the range from 0.005 to 0.09,
  // a value of 0.045 puts the knob about 47 percent along. The silent setter is used because no
  // player has changed anything yet.
  density->SetValueWithoutNotify(render ? render->settings.fogDensity : 0.045f);
  density->onValueChanged.Add([render](float v) {
    if (render) render->settings.fogDensity = v;
  });

  // A model inside the interface, drawn by its camera (as a shop shows a knife).
  SceneObject* model = AddShape(scene, "Preview", "Capsule", Vec3::zero, Lit({0.95f, 0.35f, 0.55f, 1}));
  model->transform()->SetParent(p, false);
  // Negative z brings the model towards the camera, out in front of the panel it would otherwise
  // cut into.
  model->transform()->SetLocalPosition({330, -110, -150});
  model->transform()->SetLocalScale({110, 110, 110});
  model->transform()->SetLocalEulerAngles({0, 0, 35});
  model->AddComponent<Spinner>()->degreesPerSecond = 90;

  // Runs last because it reaches just what already hangs under the canvas, the preview model
  // included. An object left off layer 5 would be missed by the interface's camera.
  root->gameObject()->SetLayerRecursively(5);
}

}  // namespace kp::demo
