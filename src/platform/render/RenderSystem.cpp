#include "platform/render/RenderSystem.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"

namespace kp {

RenderSystem::RenderSystem(Engine& engine) : engine_(engine) {}

RenderSystem::~RenderSystem() = default;

bool RenderSystem::InitializeGl(GlProcLoader) { return false; }

void RenderSystem::ShutdownDevice() { backend_.reset(); }

void RenderSystem::SetScreenSize(int width, int height) {
  screen_.width = std::max(width, 1);
  screen_.height = std::max(height, 1);
}

void RenderSystem::OnRender() { DrawFrame(); }

void RenderSystem::DrawFrame() {
  stats_ = {};
  ui_.Clear();
  debugLines.EndFrame(engine_.time().unscaledTime());
}

bool RenderSystem::RenderCamera(Camera&) { return false; }

bool RenderSystem::ReadFrame(Texture&) { return false; }

void RenderSystem::PresentToWindow(int, int) {}

}  // namespace kp
