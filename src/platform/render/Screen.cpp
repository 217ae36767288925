/*
 * Returns a copy of the render system's screen, or a default Screen when the engine has no render
 * system.
 */
#include "platform/render/Screen.h"

#include "platform/engine/Engine.h"
#include "platform/render/RenderSystem.h"

namespace kp {

Screen Screen::Of(const Engine& engine) {
  if (const RenderSystem* r = engine.GetSystem<RenderSystem>()) return r->screen();
  return {};
}

}  // namespace kp
