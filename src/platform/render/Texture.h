#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/GpuResource.h"

namespace kp {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

// A CPU-side RGBA8 image (straight alpha), the engine's one texture type: sprite
// sheets, font atlases, material maps and render targets alike. Rows run bottom
// up: pixel (0, 0) is the bottom-left corner, as on screen. The renderer uploads
// it lazily and again whenever version() has moved since its last upload.
// Shared by std::shared_ptr; main thread only.
class Texture {
 public:
  // width x height pixels of `fill`; sizes below 1 become 1.
  Texture(int width, int height, Color fill = Color::clear);
  // A copy of the pixels and settings, with its own device copy.
  Texture(const Texture& other);
  Texture& operator=(const Texture& other);

  // `rgba` holds width * height * 4 bytes, bottom row first. A size that does
  // not match is a programmer error: it asserts, and gives the magenta image.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba);
  // Reads a PNG (or any format stb_image reads). A missing or unreadable file
  // logs one warning naming it and gives a magenta image marked isFallback().
  static std::shared_ptr<Texture> LoadPng(const std::filesystem::path& path);
  // Writes the image as a PNG (top row first, as image files go); false, after
  // logging why, when the file cannot be written.
  bool SavePng(const std::filesystem::path& path) const;

  // Shared 1x1 images; never modify them.
  static const std::shared_ptr<Texture>& White();
  static const std::shared_ptr<Texture>& Magenta();

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Write access to the pixels; bumps the version, so call it for every batch of
  // writes (not once to keep the reference).
  std::vector<uint8_t>& MutablePixels();
  // Reallocates to width x height pixels of `fill`.
  void Resize(int width, int height, Color fill = Color::clear);
  // Turns the image upside down: for pixels that came top row first.
  void FlipRows();

  // Coordinates are clamped to the image.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color color);
  // u, v in [0, 1] over the image (wrapped or clamped by wrapMode), bilinear.
  Color GetPixelBilinear(float u, float v) const;
  // Copies `source` pixels (same or any size: the overlap) with their bottom-left at (x, y).
  void CopyFrom(const Texture& source, int x = 0, int y = 0);

  // Bumped by every change; the backend re-uploads when it differs from its copy.
  uint64_t version() const { return version_; }
  // Marks the pixels changed after writes made through a kept reference.
  void Apply() { ++version_; }

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The magenta placeholder given for an asset that failed to load.
  bool isFallback() const { return fallback_; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

  // --- Render backend use. ---
  GpuResource* gpu() const { return gpu_.get(); }
  void SetGpu(std::unique_ptr<GpuResource> resource) const { gpu_ = std::move(resource); }

 private:
  int width_ = 1;
  int height_ = 1;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  std::string name_;
  bool fallback_ = false;
  mutable std::unique_ptr<GpuResource> gpu_;
};

}  // namespace kp
