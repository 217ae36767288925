#include "platform/ui/UiAssets.h"

#include <map>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/render/Texture.h"

namespace kp {

namespace {
std::filesystem::path& RootOverride() {
  static std::filesystem::path root;
  return root;
}
}  // namespace

void UiAssets::SetRoot(std::filesystem::path root) { RootOverride() = std::move(root); }

std::filesystem::path UiAssets::Root() {
  return RootOverride().empty() ? Assets::DefaultRoot() : RootOverride();
}

std::shared_ptr<Sprite> UiAssets::LoadSprite(std::string_view path) {
  // Kept to the end of the run (and never destroyed: a texture may be in use
  // by the renderer until then). A file is read once even though a template's
  // fields are read both when it is checked and when it is built.
  static auto* cache = new std::map<std::string, std::shared_ptr<Sprite>, std::less<>>();
  const std::filesystem::path file = Root() / (std::string(path) + ".png");
  const std::string key = file.lexically_normal().string();
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  auto sprite = Sprite::FromTexture(Texture::LoadPng(file));
  sprite->name = std::string(path);
  (*cache)[key] = sprite;
  return sprite;
}

std::shared_ptr<Font> UiAssets::LoadFont(std::string_view path) {
  return Font::Load(Root() / (std::string(path) + ".ttf"));
}

}  // namespace kp
