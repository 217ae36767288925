#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/render/Sprite.h"
#include "platform/scene/FieldTraits.h"
#include "platform/ui/Font.h"

namespace kp {

// Sprites and fonts named by resource path in scene and template files.
namespace UiAssets {
// The assets folder they are read from: Assets::DefaultRoot() until set (the
// app sets its Assets' root).
void SetRoot(std::filesystem::path root);
std::filesystem::path Root();
// "sprites/button" reads sprites/button.png once: the whole image, pivot in
// the centre, shared by every user. A missing file gives the magenta image
// and one warning naming it.
std::shared_ptr<Sprite> LoadSprite(std::string_view path);
// "fonts/DejaVuSans" reads fonts/DejaVuSans.ttf (see Font::Load).
std::shared_ptr<Font> LoadFont(std::string_view path);
}  // namespace UiAssets

// Authored as a resource path or null; a copied component shares the sprite.
template <>
struct FieldTraits<std::shared_ptr<Sprite>> {
  static void Read(FieldReader& r, std::shared_ptr<Sprite>& v) {
    std::string path;
    r.ReadAssetPath(path);
    if (r.failed()) return;
    v = path.empty() ? nullptr : UiAssets::LoadSprite(path);
  }
};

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
