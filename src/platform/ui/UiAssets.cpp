/*
 * Resolves resource paths against one assets folder and hands them to the font and sprite loaders.
 */
#include "platform/ui/UiAssets.h"

#include <string>

#include "platform/assets/Assets.h"

namespace kp {

namespace {
std::filesystem::path& RootOverride() {
  static std::filesystem::path root;
  return root;
}
}  // namespace

void UiAssets::SetRoot(std::filesystem::path root) {
  // Sprites get a copy first, because the next line moves root away.
  SpriteAssets::SetRoot(root);
  RootOverride() = std::move(root);
}

std::filesystem::path UiAssets::Root() {
  return RootOverride().empty() ? Assets::DefaultRoot() : RootOverride();
}

std::shared_ptr<Sprite> UiAssets::LoadSprite(std::string_view path) { return SpriteAssets::Load(path); }

std::shared_ptr<Font> UiAssets::LoadFont(std::string_view path) {
  return Font::Load(Root() / (std::string(path) + ".ttf"));
}

}  // namespace kp
