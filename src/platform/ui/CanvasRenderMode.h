#pragma once

#include <array>

#include "platform/scene/FieldTraits.h"

namespace kp {

// How a canvas meets the screen.
enum class CanvasRenderMode {
  // Over everything, in screen pixels; no camera.
  ScreenSpaceOverlay,
  // Covers the view of its camera on a plane planeDistance in front of it:
  // drawn and hidden like the camera's 3D objects, so a depth offset shows
  // with a perspective camera.
  ScreenSpaceCamera,
  // A rectangle placed in the world by its own Transform.
  WorldSpace,
};

constexpr std::array<EnumName<CanvasRenderMode>, 3> EnumNames(CanvasRenderMode) {
  return {{{"ScreenSpaceOverlay", CanvasRenderMode::ScreenSpaceOverlay}, {"ScreenSpaceCamera", CanvasRenderMode::ScreenSpaceCamera}, {"WorldSpace", CanvasRenderMode::WorldSpace}}};
}

}  // namespace kp
