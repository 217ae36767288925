/*
 * Collects one camera's draws: meshes as records, and dynamic geometry in one shared vertex array
 * and one index array, where each batch is a range of indices. A batch runs BeginDynamic,
 * AddVertex and AddTriangle, then EndDynamic; batches can't nest, which asserts check. Sorting
 * depths are taken from the view when a draw is added.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kp {

DynamicVertex DynamicVertex::Make(Vec3 position, Vec2 uv, Color c) {
  DynamicVertex v;
  v.position = position;
  v.uv = uv;
  auto byte = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
  v.color[0] = byte(c.r);
  v.color[1] = byte(c.g);
  v.color[2] = byte(c.b);
  v.color[3] = byte(c.a);
  return v;
}

void DrawList::AddMesh(const Mesh& mesh, int subMesh, const Mat4& model, const Material* material, int sortingOrder) {
  MeshDraw d;
  d.mesh = &mesh;
  d.subMesh = subMesh;
  d.model = model;
  d.material = material;
  d.sortingOrder = sortingOrder;
  d.depth = view.Depth(model.GetPosition());
  meshes.push_back(d);
}

void DrawList::BeginDynamic(const Material* material, int sortingOrder, Vec3 sortPoint, const Texture* texture) {
  assert(!open_ && "DrawList::BeginDynamic: the previous batch was not ended");
  open_ = true;
  base_ = static_cast<uint32_t>(vertices.size());
  current_ = {};
  current_.material = material;
  current_.texture = texture;
  current_.sortingOrder = sortingOrder;
  current_.depth = view.Depth(sortPoint);
  current_.firstIndex = static_cast<uint32_t>(indices.size());
}

uint32_t DrawList::AddVertex(const DynamicVertex& v) {
  assert(open_);
  vertices.push_back(v);
  return static_cast<uint32_t>(vertices.size() - 1 - base_);
}

void DrawList::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  assert(open_);
  // Stored indices count from the start of the shared array: with base_ at 100, vertex 2 becomes
  // 102.
  indices.insert(indices.end(), {base_ + a, base_ + b, base_ + c});
}

void DrawList::EndDynamic() {
  assert(open_);
  open_ = false;
  current_.indexCount = static_cast<uint32_t>(indices.size()) - current_.firstIndex;
  // A batch without triangles leaves no record, though its vertices stay in the array.
  if (current_.indexCount > 0) dynamics.push_back(current_);
}

}  // namespace kp
