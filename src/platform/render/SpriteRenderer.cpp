/*
 * Draws a sprite as one textured quad in the object's local XY plane. LocalRect gives the quad's
 * corners to both the bounds and the drawing, so the box used for culling matches what is drawn.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/DefaultMaterials.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Transform.h"

namespace kp {

const Material* SpriteRenderer::DefaultMaterial() const { return DefaultMaterials::Unlit().get(); }

namespace {
// The sprite's rectangle in the object's space: minimum and maximum corner.
void LocalRect(const Sprite& s, Vec2& lo, Vec2& hi) {
  const Vec2 size = s.worldSize();
  // Puts the pivot at the object's origin: a size of 2 by 1 with pivot (0.5, 0) runs from (-1, 0)
  // to (1, 1).
  lo = {-s.pivot.x * size.x, -s.pivot.y * size.y};
  hi = lo + size;
}
}  // namespace

Bounds SpriteRenderer::bounds() const {
  if (!sprite) return Bounds(transform()->position(), Vec3::zero);
  Vec2 lo, hi;
  LocalRect(*sprite, lo, hi);
  Bounds local;
  // The quad is flat, so the box gets a little depth to keep it from having zero thickness.
  local.SetMinMax({lo.x, lo.y, -0.001f}, {hi.x, hi.y, 0.001f});
  return TransformBounds(transform()->localToWorldMatrix(), local);
}

void SpriteRenderer::Collect(const RenderView& view, DrawList& out) {
  if (!sprite || !sprite->texture) return;
  const Bounds b = bounds();
  if (!view.IsVisible(b)) {
    ++out.culled;
    return;
  }
  const Mat4 m = transform()->localToWorldMatrix();
  Vec2 lo, hi;
  LocalRect(*sprite, lo, hi);
  Vec2 uv0 = sprite->uvMin(), uv1 = sprite->uvMax();
  // Flipping swaps texture coordinates, not corners, so the quad and its bounds stay in place even
  // when the pivot is off centre.
  if (flipX) std::swap(uv0.x, uv1.x);
  if (flipY) std::swap(uv0.y, uv1.y);
  const Color c = color;
  out.BeginDynamic(DrawMaterial(0), sortingOrder, b.center, sprite->texture.get());
  // Corners go around the edge: bottom-left, top-left, top-right, bottom-right. AddQuad takes the
  // indices in the same order, and each corner must keep its matching texture coordinate.
  const uint32_t a = out.AddVertex(DynamicVertex::Make(m.MultiplyPoint3x4({lo.x, lo.y, 0}), {uv0.x, uv0.y}, c));
  const uint32_t bl = out.AddVertex(DynamicVertex::Make(m.MultiplyPoint3x4({lo.x, hi.y, 0}), {uv0.x, uv1.y}, c));
  const uint32_t cc = out.AddVertex(DynamicVertex::Make(m.MultiplyPoint3x4({hi.x, hi.y, 0}), {uv1.x, uv1.y}, c));
  const uint32_t d = out.AddVertex(DynamicVertex::Make(m.MultiplyPoint3x4({hi.x, lo.y, 0}), {uv1.x, uv0.y}, c));
  out.AddQuad(a, bl, cc, d);
  out.EndDynamic();
}

}  // namespace kp
