#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/render/SpriteAssets.h"
#include "platform/scene/FieldTraits.h"
#include "platform/ui/Font.h"

namespace kp {

// Fonts named by resource path in scene and template files. Sprites are read
// by the render module (platform/render/SpriteAssets.h).
namespace UiAssets {
// The assets folder fonts and sprites are read from: Assets::DefaultRoot()
// until set (it sets SpriteAssets' root too).
void SetRoot(std::filesystem::path root);
std::filesystem::path Root();
// SpriteAssets::Load.
std::shared_ptr<Sprite> LoadSprite(std::string_view path);
// "fonts/DejaVuSans" reads fonts/DejaVuSans.ttf (see Font::Load).
std::shared_ptr<Font> LoadFont(std::string_view path);
}  // namespace UiAssets

// Authored as a resource path, or null for the default font.
template <>
struct FieldTraits<std::shared_ptr<Font>> {
  static void Read(FieldReader& r, std::shared_ptr<Font>& v) {
    std::string path;
    r.ReadAssetPath(path);
    if (r.failed()) return;
    v = path.empty() ? nullptr : UiAssets::LoadFont(path);
  }
};

}  // namespace kp
