#pragma once

namespace kp {

// The device behind the render system (OpenGL 3.3); internal to render/.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
};

}  // namespace kp
