#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Rect.h"

namespace kp {

class Texture;

// A TrueType font, rasterised on demand with stb_truetype into atlas textures
// shared by every size: a glyph is drawn once per pixel size it is used at.
// Metrics are in ems (multiply by the font size). Shared, main thread only.
class Font {
 public:
  // One glyph at one pixel size. The box is relative to the pen on the
  // baseline, in pixels, y up; empty glyphs (a space) have no texture.
  struct Glyph {
    const Texture* texture = nullptr;
    Vec2 uvMin;
    Vec2 uvMax;
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
  };

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The font in that file, shared by every caller while anyone holds it. A
  // file that is missing or no font gives the default font and one warning
  // naming the file.
  static std::shared_ptr<Font> Load(const std::filesystem::path& path);
  // The font the game owns (fonts/DejaVuSans.ttf under the assets folder),
  // else the system's DejaVu Sans. Without either: an empty font (text draws
  // nothing) and one error.
  static std::shared_ptr<Font> Default();
  // Where Default() looks first; set it before the first text is drawn.
  static void SetDefaultPath(std::filesystem::path path);
  // Null (and a warning naming `name`) when the bytes are no font.
  static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> ttf, std::string name);

  const std::string& name() const { return name_; }
  // No usable font data: every glyph is empty, metrics are nominal.
  bool empty() const;

  // Above and below the baseline (descent is negative) and the extra gap between lines.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  float Advance(char32_t codepoint) const;
  float Kerning(char32_t left, char32_t right) const;
  // Whether the font has a glyph for the character (others draw its "missing" box).
  bool HasGlyph(char32_t codepoint) const;

  // Rasterises the glyph at `pixelSize` (ems in pixels, clamped to 1..512)
  // the first time. The texture stays valid while the font lives.
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize);

  // Atlas pages so far (tests, debugging).
  size_t pageCount() const;

 private:
  struct Impl;
  Font();
  std::unique_ptr<Impl> impl_;
  std::string name_;
  float ascent_ = 0.8f;
  float descent_ = -0.2f;
  float lineGap_ = 0;
};

}  // namespace kp
