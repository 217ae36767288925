#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/GpuResource.h"

namespace kp {

class Random;

// Triangles with per-vertex position, normal, texture coordinate and colour,
// split into sub-meshes (one material slot each). Front faces wind clockwise
// seen from outside: Cross(b - a, c - a) points out. Shared by std::shared_ptr;
// after editing the arrays call MarkChanged (and RecalculateBounds) so the
// renderer uploads it again.
class Mesh {
 public:
  struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };

  Mesh() = default;
  // A copy of the arrays, with its own device copy.
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty: computed by RecalculateNormals on upload
  std::vector<Vec2> uvs;      // empty: all (0, 0)
  std::vector<Color> colors;  // empty: all white
  std::vector<uint32_t> indices;
  // Empty: one sub-mesh over every index.
  std::vector<SubMesh> subMeshes;

  int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
  SubMesh subMesh(int index) const;

  // A coarser stand-in drawn instead when the mesh looks small: when its bounds'
  // radius is below lowDetailBelow of the view's half height. The stand-in may
  // have its own, for smaller still (compared with the same radius, of this
  // mesh's bounds). The curved primitives come with such a chain.
  std::shared_ptr<Mesh> lowDetail;
  float lowDetailBelow = 0.05f;
  // The triangles bound one convex solid, or lie flat around a convex
  // outline: what the mesh covers on screen is the hull of its corners. Set on
  // the shared primitives; MarkChanged clears it.
  bool convex = false;
  // The level of this chain to draw at a projected bounds radius (fraction of
  // the view's half height).
  const Mesh& DetailFor(float projectedRadius) const;

  // Object-space box around the positions (refreshed by RecalculateBounds).
  Bounds bounds;
  void RecalculateBounds();
  // Smooth normals from the triangles (area weighted).
  void RecalculateNormals();
  void MarkChanged() {
    ++version_;
    area_.clear();
    extremeVertices_.clear();
    convex = false;
  }
  uint64_t version() const { return version_; }

  // A point spread evenly over the surface, with that triangle's normal
  // (object space). False for a mesh without triangles.
  bool RandomSurfacePoint(Random& random, Vec3& point, Vec3& normal) const;
  // Indices of the vertices farthest out along directions spread evenly
  // around (every vertex of a small mesh): corners whose hull lies inside the
  // mesh's own hull and nearly fills it, seen from any side.
  const std::vector<uint32_t>& ExtremeVertices() const;

  // --- Primitives (new meshes, yours to edit). Sizes match the common engine
  // primitives: a unit cube, a sphere of diameter 1, a capsule and a cylinder
  // 2 high and 1 wide along y, a 10 x 10 plane facing up in x-z, a unit quad in
  // x-y facing -z (toward a camera looking along +z).
  static std::shared_ptr<Mesh> CreateBox(Vec3 size = Vec3::one);
  static std::shared_ptr<Mesh> CreateSphere(float radius = 0.5f, int segments = 24, int rings = 16);
  static std::shared_ptr<Mesh> CreateCapsule(float radius = 0.5f, float height = 2, int segments = 24, int rings = 8);
  static std::shared_ptr<Mesh> CreateCylinder(float radius = 0.5f, float height = 2, int segments = 24);
  static std::shared_ptr<Mesh> CreatePlane(float size = 10, int subdivisions = 10);
  static std::shared_ptr<Mesh> CreateQuad(float size = 1);
  // Shared primitives by name ("Cube", "Sphere", "Capsule", "Cylinder", "Plane",
  // "Quad"); null for another name. Never edit them.
  static std::shared_ptr<Mesh> Builtin(std::string_view name);

  // Authored meshes in Wavefront OBJ text (v, vt, vn, f with polygons; "usemtl"
  // starts a sub-mesh). A file in the OBJ's right-handed convention has its z
  // negated. Null, with `error` naming the line, for text that does not parse.
  static std::shared_ptr<Mesh> ParseObj(std::string_view text, std::string name, std::string* error = nullptr);
  // Reads and parses a file: a missing or bad file logs one warning naming it
  // and gives the unit cube in its place.
  static std::shared_ptr<Mesh> LoadObj(const std::filesystem::path& path);

  // --- Render backend use. ---
  GpuResource* gpu() const { return gpu_.get(); }
  void SetGpu(std::unique_ptr<GpuResource> resource) const { gpu_ = std::move(resource); }

 private:
  uint64_t version_ = 1;
  mutable std::vector<float> area_;  // cumulative triangle areas, built on demand
  mutable std::vector<uint32_t> extremeVertices_;  // built on demand
  mutable std::unique_ptr<GpuResource> gpu_;
};

}  // namespace kp
