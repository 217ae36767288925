#pragma once

namespace kp {

// What a camera draws before its objects.
enum class CameraClearFlags {
  Skybox,      // the render settings' sky (the background colour without one)
  SolidColor,  // the camera's backgroundColor
  Depth,       // keeps the colours of cameras drawn before it, clears depth only
  Nothing,     // keeps colour and depth
};

}  // namespace kp
