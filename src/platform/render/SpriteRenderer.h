#pragma once

#include <memory>

#include "platform/math/Color.h"
#include "platform/render/Renderer.h"

namespace kp {

struct Sprite;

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

  // The sprite itself is set in code: sprites are authored through the
  // interface's asset reader.
  static void Describe(FieldList<SpriteRenderer>& f) {
    f.Inherit<Renderer>()
        .Field("color", &SpriteRenderer::color)
        .Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY);
  }

 protected:
  const Material* DefaultMaterial() const override;
};

}  // namespace kp
