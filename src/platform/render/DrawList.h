#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/RenderView.h"

namespace kp {

class Material;
class Mesh;
class Texture;

// A vertex of geometry built on the CPU each frame (particles, trails, lines,
// sprites): world position, texture coordinate, straight-alpha colour.
struct DynamicVertex {
  Vec3 position;
  Vec2 uv;
  uint8_t color[4] = {255, 255, 255, 255};

  static DynamicVertex Make(Vec3 position, Vec2 uv, Color color);
};

struct MeshDraw {
  const Mesh* mesh = nullptr;
  int subMesh = 0;
  Mat4 model;
  const Material* material = nullptr;
  int sortingOrder = 0;
  float depth = 0;  // along the view direction
};

struct DynamicDraw {
  const Material* material = nullptr;
  // Replaces the material's _MainTex when set (a sprite's texture).
  const Texture* texture = nullptr;
  int sortingOrder = 0;
  float depth = 0;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// What renderers hand in for one camera. Every pointer must stay valid until
// the camera is drawn (renderers keep their meshes and materials alive).
class DrawList {
 public:
  explicit DrawList(const RenderView& view) : view(view) {}

  const RenderView& view;

  void AddMesh(const Mesh& mesh, int subMesh, const Mat4& model, const Material* material, int sortingOrder = 0);

  // Geometry built on the spot: Begin, add vertices and triangles (indices
  // relative to the batch's first vertex), End. Nothing with zero triangles.
  void BeginDynamic(const Material* material, int sortingOrder, Vec3 sortPoint, const Texture* texture = nullptr);
  uint32_t AddVertex(const DynamicVertex& v);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // A quad a-b-c-d around its edge: triangles a-b-c and a-c-d.
  void AddQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    AddTriangle(a, b, c);
    AddTriangle(a, c, d);
  }
  void EndDynamic();

  std::vector<MeshDraw> meshes;
  std::vector<DynamicDraw> dynamics;
  std::vector<DynamicVertex> vertices;
  std::vector<uint32_t> indices;
  int culled = 0;

 private:
  bool open_ = false;
  uint32_t base_ = 0;
  DynamicDraw current_;
};

}  // namespace kp
