/*
 * Turns the scene into draw lists, camera by camera, and hands them to the backend, or just counts
 * them when there is none. With a device, DrawFrame fills ui_, gathers debug lines and runs
 * DrawScene at once. Without one it marks the frame pending, and the first read of stats() or
 * uiDrawList() builds it from the scene as it then stands. ui_ has to be built before DrawScene
 * and left alone while it runs, since passes hold pointers into its canvases.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/GlBackend.h"
#include "platform/render/Light.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderView.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"

namespace kp {

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}

// Defined here because deleting backend_ needs the full RenderBackend type, which the header only
// declares.
RenderSystem::~RenderSystem() = default;

bool RenderSystem::InitializeGl(GlProcLoader loader) {
  std::string error;
  backend_ = CreateGlBackend(loader, error);
  if (!backend_) {
    LogError("The renderer has no OpenGL 3.3 device: {}", error);
    return false;
  }
  return true;
}

// From here on frames take the path without a device, as backend_ is null.
void RenderSystem::ShutdownDevice() { backend_.reset(); }

// A size of 0 by 720 becomes 1 by 720, so a ratio of the two never divides by zero.
void RenderSystem::SetScreenSize(int width, int height) {
  screen_.width = std::max(width, 1);
  screen_.height = std::max(height, 1);
}

namespace {

FrameEnvironment ResolveEnvironment(const Scene& scene, const RenderSettings& s, float time) {
  FrameEnvironment env;
  const Light* sun = nullptr;
  // The first enabled directional light found wins; further ones add nothing.
  for (const Light* l : scene.FindObjectsOfType<Light>())
    if (l->enabled() && l->type == LightType::Directional) {
      sun = l;
      break;
    }
  if (sun) {
    env.lightDirection = sun->transform()->forward();
    env.lightColor = sun->color * sun->intensity;
  } else {
    env.lightDirection = s.sunDirection.normalized();
    // A zero direction cannot be scaled to unit length, so light then falls straight down.
    if (env.lightDirection.sqrMagnitude() == 0) env.lightDirection = Vec3::down;
    // Intensity is folded into the colour: the default sun at intensity 0.5 gives 0.5, 0.48, 0.44.
    env.lightColor = s.sunColor * s.sunIntensity;
  }
  env.ambientSky = s.ambientSkyColor * s.ambientIntensity;
  env.ambientGround = s.ambientGroundColor * s.ambientIntensity;
  env.fog = s.fog;
  env.fogMode = s.fogMode;
  env.fogColor = s.fogColor;
  env.fogDensity = s.fogDensity;
  env.fogStart = s.fogStartDistance;
  env.fogEnd = s.fogEndDistance;
  env.time = time;
  return env;
}

}  // namespace

void RenderSystem::OnRender() { DrawFrame(); }

void RenderSystem::BuildUi() {
  ui_.Clear();
  for (UiDrawSource* source : engine_.scene().FindObjectsOfType<UiDrawSource>()) {
    // A source need not be a component; one that isn't has no enabled state to check and is always
    // asked.
    const auto* component = dynamic_cast<const Component*>(source);
    if (component && !component->isActiveAndEnabled()) continue;
    source->BuildUiDrawList(ui_);
  }
  if (auto* system = engine_.GetSystem<UiDrawSource>()) system->BuildUiDrawList(ui_);
}

// Leaves ui_ empty, so a frame nobody reads costs no list building; BuildPendingFrame fills it
// later if needed.
void RenderSystem::PrepareUi() {
  ui_.Clear();
  if (auto* system = engine_.GetSystem<UiDrawSource>()) system->PrepareUiDraw();
}

void RenderSystem::DrawCameras(const std::vector<Camera*>& cameras, const Camera* linesCamera, Texture* target) {
  const Scene& scene = engine_.scene();
  // Resolved once and shared by the cameras of this call, as is the renderer list.
  const FrameEnvironment env = ResolveEnvironment(scene, settings, static_cast<float>(engine_.time().time()));
  const std::vector<Renderer*> renderers = scene.FindObjectsOfType<Renderer>();
  for (Camera* camera : cameras) {
    const RenderView view = RenderView::Of(*camera);
    DrawList draws(view);
    for (Renderer* r : renderers) {
      if (!r->enabled()) continue;
      // Layer 5 needs bit 32 in the mask. The count is per camera: a renderer masked out of two
      // cameras adds two.
      if (!(camera->cullingMask & (1u << r->gameObject()->layer()))) {
        ++stats_.meshesCulled;
        continue;
      }
      r->Collect(view, draws);
    }
    stats_.meshesCulled += draws.culled;
    // The pass only borrows: view and draws are locals of this iteration, so the backend may use
    // them no longer than the DrawCamera call.
    CameraPass pass;
    pass.view = &view;
    pass.viewport = camera->pixelRect();
    pass.clear = camera->clearFlags;
    pass.background = camera->backgroundColor;
    pass.sky = settings.skybox.get();
    pass.draws = &draws;
    for (const UiCanvasDraw& c : ui_.canvases)
      if (c.camera == camera) pass.canvases.push_back(&c);
    pass.debugLines = camera == linesCamera ? &debugLines.lines() : nullptr;
    // Works on a copy, so a camera without fog doesn't switch it off for the next one.
    FrameEnvironment cameraEnv = env;
    cameraEnv.fog = env.fog && camera->fog;
    stats_.dynamicVertices += static_cast<int>(draws.vertices.size());
    if (backend_) {
      backend_->DrawCamera(pass, cameraEnv, target, stats_);
    } else {
      // With no backend to count what it draws, the lists themselves supply these figures.
      stats_.meshesDrawn += static_cast<int>(draws.meshes.size());
      ++stats_.cameras;
    }
  }
}

void RenderSystem::DrawFrame() {
  stats_ = {};
  // Debug lines run on unscaled time, which a change of game speed leaves alone. Gather and
  // EndFrame get the same instant.
  const double now = engine_.time().unscaledTime();
  if (backend_) BuildUi();
  else PrepareUi();
  debugLines.Gather(now);
  const int lines = static_cast<int>(debugLines.lines().size());
  // Stays set across frames nobody reads, so several unread frames cost one build at most.
  framePending_ = !backend_;
  if (backend_) {
    DrawScene();
    stats_.debugLines = lines;
  } else {
    // Kept apart because stats_ is reset when the pending frame is built, after EndFrame has
    // already run on the lines.
    pendingDebugLines_ = lines;
  }
  debugLines.EndFrame(now);
}

void RenderSystem::BuildPendingFrame() const {
  if (!framePending_) return;
  // The readers are const; what they read is filled here on first use.
  auto& self = const_cast<RenderSystem&>(*this);
  // Cleared before building, so that a call to stats() or uiDrawList() from within the build
  // returns instead of starting another.
  self.framePending_ = false;
  self.stats_ = {};
  self.BuildUi();
  self.DrawScene();
  self.stats_.debugLines = pendingDebugLines_;
}

void RenderSystem::DrawScene() {
  std::vector<Camera*> cameras;
  for (Camera* c : Camera::AllCameras(engine_.scene()))
    if (!c->targetTexture) cameras.push_back(c);
  const Camera* main = Camera::FindMain(engine_.scene());
  // Debug lines go to the main camera, or to the first one drawn when there is no main camera or
  // it renders to a texture.
  const Camera* linesCamera = (main && !main->targetTexture) ? main : (cameras.empty() ? nullptr : cameras[0]);

  // The first camera wipes the frame itself when it clears all of it.
  const bool coveredByFirst = !cameras.empty() && cameras[0]->rect == Rect{0, 0, 1, 1} &&
                              (cameras[0]->clearFlags == CameraClearFlags::Skybox ||
                               cameras[0]->clearFlags == CameraClearFlags::SolidColor);
  // With no camera, or a first one that covers part of the screen or clears only depth, the
  // backend has to clear.
  if (backend_) backend_->BeginFrame(screen_.width, screen_.height, !coveredByFirst);
  DrawCameras(cameras, linesCamera, nullptr);

  std::vector<const UiCanvasDraw*> overlay;
  for (const UiCanvasDraw& c : ui_.canvases)
    if (!c.camera) overlay.push_back(&c);
  // Stable, so canvases of equal order keep the order they were handed in: A at 1, B at 0, C at 1
  // draw as B, A, C.
  std::stable_sort(overlay.begin(), overlay.end(),
                   [](const UiCanvasDraw* a, const UiCanvasDraw* b) { return a->sortingOrder < b->sortingOrder; });
  if (backend_) {
    backend_->DrawOverlay(overlay, stats_);
    backend_->EndFrame();
  } else {
    for (const UiCanvasDraw* c : overlay) stats_.uiQuads += static_cast<int>(c->quads.size());
  }
}

// Runs outside DrawFrame: it reuses the canvases of the last interface build, adds to the last
// frame's stats rather than resetting them, and draws no debug lines.
bool RenderSystem::RenderCamera(Camera& camera) {
  if (!backend_) return false;
  // Over the frame: make sure there is one (of the screen's size), keeping what it holds.
  if (!camera.targetTexture) backend_->BeginFrame(screen_.width, screen_.height, false);
  DrawCameras({&camera}, nullptr, camera.targetTexture.get());
  backend_->EndFrame();
  return true;
}

void RenderSystem::Finish() {
  if (backend_) backend_->Finish();
}

bool RenderSystem::ReadFrame(Texture& out) { return backend_ && backend_->ReadFrame(out); }

void RenderSystem::PresentToWindow(int drawableWidth, int drawableHeight) {
  if (backend_) backend_->Present(drawableWidth, drawableHeight);
}

}  // namespace kp
