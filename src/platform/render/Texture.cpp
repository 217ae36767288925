/*
 * Keeps an RGBA8 image in memory and creates, converts, samples and copies it. Pixels lie in one
 * byte array, four bytes each, so pixel (x, y) starts at (y * width_ + x) * 4. Image files run the
 * other way up, so LoadPng and SavePng both pass through ReverseRows. Methods that change an
 * existing image raise version_, while the factories fill in a new object and leave its version at
 * the start value. Input that cannot be used gives a magenta placeholder instead of null, so
 * callers get a texture either way.
 */
#include "platform/render/Texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/log/Log.h"

namespace kp {

namespace {

// Clamping comes first because a byte cannot hold more: 1.2 would become 306 and wrap to 50.
// Rounding is to the nearest step, so 0.5 gives 127.5 and then 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void Fill(std::vector<uint8_t>& pixels, int width, int height, Color c) {
  pixels.resize(static_cast<size_t>(width) * height * 4);
  const uint8_t rgba[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
  for (size_t i = 0; i < pixels.size(); i += 4) std::copy(rgba, rgba + 4, pixels.begin() + i);
}

// The callers set fallback_ themselves, since it is private to Texture and out of reach of this
// free function.
std::shared_ptr<Texture> MakeMagentaFallback(std::string name) {
  auto t = std::make_shared<Texture>(8, 8, Color::magenta);
  t->SetName(std::move(name));
  t->filterMode = FilterMode::Point;
  return t;
}

// Swaps the first row with the last, and so on inwards.
void ReverseRows(std::vector<uint8_t>& pixels, size_t rowBytes) {
  // With an odd number of rows the middle one stays put: for 5 rows, 0 swaps with 4 and 1 with 3.
  const size_t rows = pixels.size() / rowBytes;
  for (size_t y = 0; y < rows / 2; ++y)
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((rows - 1 - y) * rowBytes));
}

float Wrap01(float v, TextureWrapMode mode) {
  // Repeat keeps the fractional part, also below zero: 1.25 gives 0.25 and -0.25 gives 0.75.
  if (mode == TextureWrapMode::Repeat) return v - std::floor(v);
  return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Sizes of at least 1 keep the upper bound of the clamps in GetPixel from falling below 0 and the
// remainders in GetPixelBilinear from dividing by zero.
Texture::Texture(int width, int height, Color fill) : width_(std::max(width, 1)), height_(std::max(height, 1)) {
  Fill(pixels_, width_, height_, fill);
}

// gpu_ is left out because a unique_ptr cannot be shared; the copy starts without a device
// resource and with its own version count.
Texture::Texture(const Texture& other)
    : filterMode(other.filterMode),
      wrapMode(other.wrapMode),
      width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      name_(other.name_),
      fallback_(other.fallback_) {}

Texture& Texture::operator=(const Texture& other) {
  if (this == &other) return *this;
  filterMode = other.filterMode;
  wrapMode = other.wrapMode;
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  name_ = other.name_;
  fallback_ = other.fallback_;
  // The device resource of this object stays, so the version has to move for the new pixels to be
  // uploaded.
  ++version_;
  return *this;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
  // Widening to size_t before multiplying keeps the byte count of a large image from overflowing
  // int.
  const bool sizeOk = width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4;
  assert(sizeOk && "Texture::FromPixels: rgba must hold width * height * 4 bytes");
  if (!sizeOk) {
    LogWarning("Texture::FromPixels: {} bytes for {}x{} pixels; using the magenta placeholder", rgba.size(), width,
               height);
    auto t = MakeMagentaFallback("(bad pixels)");
    t->fallback_ = true;
    return t;
  }
  // Starting at 1x1 avoids filling a full-size buffer that the moved-in bytes would replace at
  // once.
  auto t = std::make_shared<Texture>(1, 1);
  t->width_ = width;
  t->height_ = height;
  t->pixels_ = std::move(rgba);
  return t;
}

std::shared_ptr<Texture> Texture::LoadPng(const std::filesystem::path& path) {
  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, which is why the size below
  // is w * h * 4.
  stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  if (!data) {
    LogWarning("Texture '{}' could not be read ({}); drawing it magenta", path.string(),
               stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    auto t = MakeMagentaFallback(path.filename().string());
    t->fallback_ = true;
    return t;
  }
  // stb gives the top row first; our rows run bottom up.
  std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  ReverseRows(pixels, static_cast<size_t>(w) * 4);
  auto t = FromPixels(w, h, std::move(pixels));
  t->SetName(path.filename().string());
  return t;
}

bool Texture::SavePng(const std::filesystem::path& path) const {
  const size_t row = static_cast<size_t>(width_) * 4;
  // The method is const, so the rows are turned in a copy.
  std::vector<uint8_t> flipped = pixels_;
  ReverseRows(flipped, row);
  if (!stbi_write_png(path.string().c_str(), width_, height_, 4, flipped.data(), static_cast<int>(row))) {
    LogWarning("Could not write the image '{}'", path.string());
    return false;
  }
  return true;
}

const std::shared_ptr<Texture>& Texture::White() {
  static const std::shared_ptr<Texture> white = [] {
    auto t = std::make_shared<Texture>(1, 1, Color::white);
    t->SetName("White");
    return t;
  }();
  return white;
}

const std::shared_ptr<Texture>& Texture::Magenta() {
  static const std::shared_ptr<Texture> magenta = [] {
    auto t = MakeMagentaFallback("Magenta");
    t->fallback_ = true;
    return t;
  }();
  return magenta;
}

// The version rises before the caller has written anything, so writes made after a later upload
// need Apply().
std::vector<uint8_t>& Texture::MutablePixels() {
  ++version_;
  return pixels_;
}

void Texture::Resize(int width, int height, Color fill) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Fill(pixels_, width_, height_, fill);
  ++version_;
}

void Texture::FlipRows() {
  ReverseRows(pixels_, static_cast<size_t>(width_) * 4);
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color color) {
  // A write outside the image is dropped and leaves the version alone.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(color.r);
  p[1] = ToByte(color.g);
  p[2] = ToByte(color.b);
  p[3] = ToByte(color.a);
  ++version_;
}

Color Texture::GetPixelBilinear(float u, float v) const {
  // Pixel centres lie at half steps, hence the 0.5. With a width of 4, u = 0.5 gives fx = 1.5, an
  // even mix of columns 1 and 2.
  const float fx = Wrap01(u, wrapMode) * width_ - 0.5f;
  const float fy = Wrap01(v, wrapMode) * height_ - 0.5f;
  const int x0 = static_cast<int>(std::floor(fx));
  const int y0 = static_cast<int>(std::floor(fy));
  const float tx = fx - x0;
  const float ty = fy - y0;
  auto at = [&](int x, int y) {
    if (wrapMode == TextureWrapMode::Repeat) {
      // The second remainder brings negatives into range: at u = 0, x0 is -1, which becomes the
      // last column. In Clamp mode GetPixel pulls it to column 0 instead.
      x = ((x % width_) + width_) % width_;
      y = ((y % height_) + height_) % height_;
    }
    return GetPixel(x, y);
  };
  const Color bottom = Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
  const Color top = Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
  return Color::LerpUnclamped(bottom, top, ty);
}

void Texture::CopyFrom(const Texture& source, int x, int y) {
  for (int sy = 0; sy < source.height_; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= height_) continue;
    for (int sx = 0; sx < source.width_; ++sx) {
      const int tx = x + sx;
      if (tx < 0 || tx >= width_) continue;
      // All four bytes are replaced, alpha included; nothing is blended.
      std::copy_n(&source.pixels_[(static_cast<size_t>(sy) * source.width_ + sx) * 4], 4,
                  &pixels_[(static_cast<size_t>(ty) * width_ + tx) * 4]);
    }
  }
  ++version_;
}

}  // namespace kp
