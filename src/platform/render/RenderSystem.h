#pragma once

#include <memory>
#include <vector>

#include "platform/engine/EngineSystem.h"
#include "platform/render/DebugLines.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderStats.h"
#include "platform/render/Screen.h"
#include "platform/render/UiDrawList.h"

namespace kp {

class Camera;
class Engine;
class RenderBackend;
class Texture;

// The renderer, an engine system. At OnRender it draws the active scene and the
// persistent objects: every camera without a target texture in increasing
// depth (each: its objects within its culling mask, its sky, its transparent
// objects and canvases, debug lines for the main camera), then the overlay
// canvases. The frame goes to an offscreen image of the screen's size, which
// the window shows (PresentToWindow) and screenshots read (ReadFrame).
//
// Without a device (the null renderer: tests, a headless run without GL) it
// draws nothing, while the screen size, settings and projections still work.
// Nobody looks at such a frame, so it is not built at render time: the
// interface system only brings itself up to date (PrepareUiDraw), and the
// draw lists and stats are built from the scene when first read.
class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  using GlProcLoader = void* (*)(const char* name);
  // Creates the OpenGL 3.3 core device on the context current on this thread.
  // False, after logging why, when a function is missing or a shader does not
  // build; the renderer then stays without a device.
  bool InitializeGl(GlProcLoader loader);
  bool hasDevice() const { return backend_ != nullptr; }
  // Releases the device's objects; call while its context is still current.
  void ShutdownDevice();

  // Sizes below 1 become 1.
  void SetScreenSize(int width, int height);
  const Screen& screen() const { return screen_; }
  void SetScreenDpi(float dpi) { screen_.dpi = dpi; }

  RenderSettings settings;
  DebugLines debugLines;

  void OnRender() override;
  // Camera::Render: that camera alone, now.
  bool RenderCamera(Camera& camera);
  // The last frame drawn, resized to the screen; false without a device.
  bool ReadFrame(Texture& out);
  // Copies the last frame into the window's default framebuffer of that size,
  // scaled to fit; the caller swaps buffers afterwards.
  void PresentToWindow(int drawableWidth, int drawableHeight);

  // Waits until the device has drawn everything asked of it (benchmarks; a
  // window's buffer swap waits by itself).
  void Finish();

  const RenderStats& stats() const {
    BuildPendingFrame();
    return stats_;
  }
  // What the interface handed in for the last frame.
  const UiDrawList& uiDrawList() const {
    BuildPendingFrame();
    return ui_;
  }

 private:
  void DrawFrame();
  void PrepareUi();
  void BuildUi();
  // Every camera, then the overlay canvases, from the interface lists built.
  void DrawScene();
  void DrawCameras(const std::vector<Camera*>& cameras, const Camera* linesCamera, Texture* target);
  // A frame rendered without a device, built from the scene as it is now.
  void BuildPendingFrame() const;

  Engine& engine_;
  Screen screen_;
  RenderStats stats_;
  UiDrawList ui_;
  bool framePending_ = false;
  int pendingDebugLines_ = 0;
  std::unique_ptr<RenderBackend> backend_;
};

}  // namespace kp
