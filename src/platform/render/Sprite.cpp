/*
 * Builds sprites over shared textures and converts their pixel rectangle into texture coordinates
 * and world size. Both factories end in Create, which replaces a null texture and a pixel density
 * that is not positive, so that the later divisions have usable values.
 */
#include "platform/render/Sprite.h"

#include "platform/log/Log.h"

namespace kp {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  if (!texture) {
    LogWarning("Sprite::Create without a texture; drawing it magenta");
    texture = Texture::Magenta();
    // The caller's rect was meant for another image, so the fallback is shown whole.
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  }
  sprite->name = texture->name();
  sprite->texture = std::move(texture);
  sprite->rect = rect;
  sprite->pivot = pivot;
  // worldSize divides by this; zero, negative and NaN values all fail the comparison and become
  // 100.
  sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  return sprite;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
  const Rect whole = texture ? Rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())}
                             : Rect{};
  return Create(std::move(texture), whole);
}

Vec2 Sprite::uvMin() const {
  if (!texture) return {0, 0};
  return {rect.x / texture->width(), rect.y / texture->height()};
}

Vec2 Sprite::uvMax() const {
  if (!texture) return {1, 1};
  return {rect.xMax() / texture->width(), rect.yMax() / texture->height()};
}

Vec2 Sprite::worldSize() const { return rect.size() / pixelsPerUnit; }

}  // namespace kp
