#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/assets/AssetRef.h"
#include "platform/assets/LoadResult.h"
#include "platform/math/Vec2.h"
#include "platform/render/Rect.h"
#include "platform/render/Sprite.h"
#include "platform/scene/FieldList.h"

namespace kp {

// A sprite as authored: inline as a field value, or as the whole content of a
// sprite file (sprites/coin.sprite.json).
struct SpriteDefinition {
  AssetRef<Texture> texture;  // a PNG ("sprites/ui_sheet")
  Rect rect;                 // texture pixels, origin bottom-left; zero size: the whole texture
  SpriteBorder border;       // [left, bottom, right, top] pixels kept unstretched by sliced images
  Vec2 pivot{0.5f, 0.5f};    // normalised in the rect
  float pixelsPerUnit = 100;

  static void Describe(FieldList<SpriteDefinition>& f);
};

// Sprites named by resource path. "sprites/coin" is the sprite file
// sprites/coin.sprite.json when there is one, else the whole image
// sprites/coin.png with its pivot in the centre. A path gives one shared
// sprite for the run.
namespace SpriteAssets {
// The folder they are read from: RenderAssets::Root() until set.
void SetRoot(std::filesystem::path root);
std::filesystem::path Root();

// The sprite, or the error of a malformed sprite file (naming the file, the
// JSON pointer and what was expected). A missing image is no error: it gives
// the magenta image and one warning.
LoadResult<std::shared_ptr<Sprite>> Read(std::string_view path);
// The same, with a malformed sprite file logged and drawn magenta.
std::shared_ptr<Sprite> Load(std::string_view path);

// Why `definition` cannot cut a sprite from `texture` (empty when it can), and
// the member at fault ("rect", "border", "pivot", "pixelsPerUnit").
std::string Problem(const SpriteDefinition& definition, const Texture& texture, std::string& member);
// The sprite of a definition already checked by Problem.
std::shared_ptr<Sprite> Make(const SpriteDefinition& definition, std::shared_ptr<Texture> texture);
// A texture named by a definition, read once per run.
std::shared_ptr<Texture> LoadTexture(std::string_view path);
}  // namespace SpriteAssets

// [left, bottom, right, top] or {"left", "bottom", "right", "top"}.
template <>
struct FieldTraits<SpriteBorder> {
  static void Read(FieldReader& r, SpriteBorder& v);
};

// A sprite's resource path (SpriteAssets), an inline SpriteDefinition object
// (a sprite of its own), or null. A copied component shares the sprite.
template <>
struct FieldTraits<std::shared_ptr<Sprite>> {
  static void Read(FieldReader& r, std::shared_ptr<Sprite>& v);
};

}  // namespace kp
