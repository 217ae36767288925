#pragma once

namespace kp {

// The device-side copy of an asset (a texture's or a mesh's buffers), owned by
// the asset and created lazily by the render backend the first time it draws
// the asset. Destroying it hands the device objects back to that backend.
class GpuResource {
 public:
  GpuResource() = default;
  GpuResource(const GpuResource&) = delete;
  GpuResource& operator=(const GpuResource&) = delete;
  virtual ~GpuResource() = default;
};

}  // namespace kp
