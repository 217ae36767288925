#pragma once

#include <memory>
#include <string>

#include "platform/math/Vec2.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace kp {

// Widths in pixels of a sprite's unstretched edges for nine-slice drawing.
struct SpriteBorder {
  float left = 0;
  float bottom = 0;
  float right = 0;
  float top = 0;
};

// A rectangle of a texture with a pivot: what images and sprite renderers draw.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;                  // in texture pixels, origin bottom-left
  Vec2 pivot{0.5f, 0.5f};     // in the rect, normalised: (0, 0) bottom-left
  float pixelsPerUnit = 100;  // texture pixels per world unit (sprite renderers)
  SpriteBorder border;
  std::string name;

  // A null texture becomes the magenta fallback (and logs a warning).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100);
  // The whole texture, pivot in the centre.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);

  // The rect in texture coordinates (0..1).
  Vec2 uvMin() const;
  Vec2 uvMax() const;
  // Size in world units (rect / pixelsPerUnit).
  Vec2 worldSize() const;
};

}  // namespace kp
