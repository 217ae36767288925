#pragma once

#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/CameraClearFlags.h"
#include "platform/render/DebugLines.h"
#include "platform/render/FogMode.h"
#include "platform/render/Rect.h"

namespace kp {

class DrawList;
class Material;
class Texture;
struct RenderStats;
struct RenderView;
struct UiCanvasDraw;

// Light, ambient and fog of the frame, resolved from the scene and the settings.
struct FrameEnvironment {
  Vec3 lightDirection{0, -1, 0};  // the way the light travels, unit length
  Color lightColor = Color::white;  // times intensity
  Color ambientSky = Color::gray;   // times intensity
  Color ambientGround = Color::gray;
  bool fog = false;
  FogMode fogMode = FogMode::Exponential;
  Color fogColor = Color::gray;
  float fogDensity = 0;
  float fogStart = 0;
  float fogEnd = 300;
  float time = 0;  // scaled seconds (animated shaders)
};

// Everything one camera draws.
struct CameraPass {
  const RenderView* view = nullptr;
  Rect viewport;  // pixels of the target
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Color background = Color::black;
  const Material* sky = nullptr;
  const DrawList* draws = nullptr;
  std::vector<const UiCanvasDraw*> canvases;
  const std::vector<DebugLines::Line>* debugLines = nullptr;
};

// The device behind the render system; internal to render/.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Starts a frame of that size: the frame image is resized when needed, and
  // cleared to black unless the caller knows a camera covers it.
  virtual void BeginFrame(int width, int height, bool clear) = 0;
  // Draws a camera into the frame, or into `target`'s pixels (read back before
  // returning) when given.
  virtual void DrawCamera(const CameraPass& pass, const FrameEnvironment& env, Texture* target,
                          RenderStats& stats) = 0;
  // Overlay canvases, in screen pixels over the whole frame.
  virtual void DrawOverlay(const std::vector<const UiCanvasDraw*>& canvases, RenderStats& stats) = 0;
  virtual void EndFrame() = 0;
  virtual bool ReadFrame(Texture& out) = 0;
  virtual void Present(int drawableWidth, int drawableHeight) = 0;
  // Waits until the device has finished every command given so far.
  virtual void Finish() = 0;
};

}  // namespace kp
