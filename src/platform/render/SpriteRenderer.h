#pragma once

#include <memory>

#include "platform/math/Color.h"
#include "platform/render/Renderer.h"
#include "platform/render/SpriteAssets.h"

namespace kp {

// Draws a sprite in its object's x-y plane, pixelsPerUnit texture pixels to a
// unit, around the sprite's pivot; seen from both sides. Transparent.
class SpriteRenderer : public Renderer {
 public:
  // --- Authored. ---
  std::shared_ptr<Sprite> sprite;
  Color color = Color::white;
  bool flipX = false;
  bool flipY = false;

  Bounds bounds() const override;
  void Collect(const RenderView& view, DrawList& out) override;

  static void Describe(FieldList<SpriteRenderer>& f) {
    f.Inherit<Renderer>()
        .Field("sprite", &SpriteRenderer::sprite)
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
  }

 protected:
  const Material* DefaultMaterial() const override;
};

}  // namespace kp
