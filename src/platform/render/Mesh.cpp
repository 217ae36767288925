/*
 * Builds and queries triangle meshes: procedural shapes, the shared builtins with their chains of
 * coarser levels, and OBJ files. The shape builders append vertices with AddVertex and then
 * triangles with AddTriangle or AddQuad, which read the positions back to settle the winding, so
 * the vertices must come first; bounds are worked out last. RandomSurfacePoint and ExtremeVertices
 * are const but fill a cache on the mesh when they need it. LoadObj reads a file for ParseObj and
 * puts a cube in place of one that fails.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"

namespace kp {

namespace {

// Appends triangle (a, b, c) wound so that its face normal agrees with `outward`.
void AddTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  // The cross product points to the side the triangle faces; when it is against outward, swapping
  // b and c reverses it. A dot of exactly 0, as for a triangle without area, keeps the order
  // given.
  const Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
  const Vec3 n = Vec3::Cross(pb - pa, pc - pa);
  if (Vec3::Dot(n, outward) < 0) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Quad a-b-c-d (in order around its edge), split a-b-c and a-c-d.
void AddQuad(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
  AddTriangle(m, a, b, c, outward);
  AddTriangle(m, a, c, d, outward);
}

uint32_t AddVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
  m.positions.push_back(p);
  m.normals.push_back(n);
  m.uvs.push_back(uv);
  return static_cast<uint32_t>(m.positions.size() - 1);
}

// Rings of a sphere-like surface: for each ring its polar angle and the
// vertical offset of its centre.
std::shared_ptr<Mesh> Revolve(const std::vector<std::pair<float, float>>& rings, float radius, int segments,
                              std::string name) {
  auto m = std::make_shared<Mesh>();
  m->name = std::move(name);
  const int ringCount = static_cast<int>(rings.size());
  float yMin = 0, yMax = 0;
  for (auto& [theta, offset] : rings) {
    yMin = std::min(yMin, std::cos(theta) * radius + offset);
    yMax = std::max(yMax, std::cos(theta) * radius + offset);
  }
  for (int r = 0; r < ringCount; ++r) {
    const auto [theta, offset] = rings[r];
    // One vertex more than there are segments: the last sits on the first but has u = 1, else the
    // texture would run backwards across the final segment.
    for (int s = 0; s <= segments; ++s) {
      const float phi = Mathf::PI * 2 * s / segments;
      const Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      const Vec3 p = n * radius + Vec3{0, offset, 0};
      // v follows the height rather than the ring number, so a capsule's long wall gets its share
      // of the texture. The 1e-6 avoids dividing by zero when the surface has no height.
      AddVertex(*m, p, n, {static_cast<float>(s) / segments, (p.y - yMin) / std::max(yMax - yMin, 1e-6f)});
    }
  }
  const int stride = segments + 1;
  for (int r = 0; r + 1 < ringCount; ++r) {
    for (int s = 0; s < segments; ++s) {
      // a and b lie on ring r, d and c below them on the next. With 4 segments the stride is 5, so
      // r = 1, s = 2 gives a = 7, b = 8, c = 13, d = 12.
      const uint32_t a = r * stride + s, b = a + 1, c = a + stride + 1, d = a + stride;
      const Vec3 outward = m->normals[a] + m->normals[b] + m->normals[c] + m->normals[d];
      // At a pole the ring's vertices all share one point, so half of the quad would have no area
      // and one triangle is enough. The small tolerance takes up rounding in the angles.
      const bool poleTop = rings[r].first < 1e-6f;
      const bool poleBottom = rings[r + 1].first > Mathf::PI - 1e-6f;
      if (poleTop) AddTriangle(*m, a, c, d, outward);
      else if (poleBottom) AddTriangle(*m, a, b, c, outward);
      else AddQuad(*m, a, b, c, d, outward);
    }
  }
  m->RecalculateBounds();
  return m;
}

}  // namespace

// area_ and extremeVertices_ are left out: the copy works them out from its own data when asked.
// lowDetail is a shared pointer, so both meshes use the same coarser levels.
Mesh::Mesh(const Mesh& other)
    : name(other.name),
      positions(other.positions),
      normals(other.normals),
      uvs(other.uvs),
      colors(other.colors),
      indices(other.indices),
      subMeshes(other.subMeshes),
      lowDetail(other.lowDetail),
      lowDetailBelow(other.lowDetailBelow),
      convex(other.convex),
      bounds(other.bounds) {}

Mesh& Mesh::operator=(const Mesh& other) {
  if (this == &other) return *this;
  name = other.name;
  positions = other.positions;
  normals = other.normals;
  uvs = other.uvs;
  colors = other.colors;
  indices = other.indices;
  subMeshes = other.subMeshes;
  lowDetail = other.lowDetail;
  lowDetailBelow = other.lowDetailBelow;
  convex = other.convex;
  bounds = other.bounds;
  MarkChanged();
  return *this;
}

Mesh::SubMesh Mesh::subMesh(int index) const {
  // No sub-meshes means one range over all indices. This has to come before the clamp, whose upper
  // end would otherwise be -1, below its lower end.
  if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
  return subMeshes[std::clamp(index, 0, static_cast<int>(subMeshes.size()) - 1)];
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds = {};
    return;
  }
  Vec3 lo = positions[0], hi = positions[0];
  for (const Vec3& p : positions) {
    lo = Vec3::Min(lo, p);
    hi = Vec3::Max(hi, p);
  }
  bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3::zero);
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // The length is twice the triangle's area, so large faces pull a shared normal harder: areas 2
    // and 0.5 weigh 4 to 1.
    const Vec3 n = Vec3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  // A vertex no triangle uses, or whose faces cancel out, has a zero sum and gets up, as zero has
  // no direction.
  for (Vec3& n : normals) n = n.sqrMagnitude() > 0 ? n.normalized() : Vec3::up;
  MarkChanged();
}

bool Mesh::RandomSurfacePoint(Random& random, Vec3& point, Vec3& normal) const {
  const size_t triangles = indices.size() / 3;
  if (triangles == 0) return false;
  // area_ holds running totals, so triangles of area 1, 3 and 0.5 give 1, 4 and 4.5. It is built
  // again when its length no longer fits the triangle count.
  if (area_.size() != triangles) {
    area_.resize(triangles);
    float total = 0;
    for (size_t t = 0; t < triangles; ++t) {
      const Vec3 a = positions[indices[t * 3]], b = positions[indices[t * 3 + 1]], c = positions[indices[t * 3 + 2]];
      total += Vec3::Cross(b - a, c - a).magnitude() * 0.5f;
      area_[t] = total;
    }
  }
  const float pick = random.Range(0.0f, area_.back());
  // The first total not below pick: 2.7 lands in the second triangle, which covers 3 of 4.5 and is
  // chosen that often. The min guards against running off the end.
  const size_t t = std::min<size_t>(std::lower_bound(area_.begin(), area_.end(), pick) - area_.begin(), triangles - 1);
  const Vec3 a = positions[indices[t * 3]], b = positions[indices[t * 3 + 1]], c = positions[indices[t * 3 + 2]];
  float u = random.Value(), v = random.Value();
  // u and v cover a parallelogram; points beyond the diagonal are turned back into the triangle,
  // so (0.8, 0.7) becomes (0.2, 0.3) and the spread stays even.
  if (u + v > 1) {
    u = 1 - u;
    v = 1 - v;
  }
  point = a + (b - a) * u + (c - a) * v;
  normal = Vec3::Cross(b - a, c - a).normalized();
  return true;
}

std::shared_ptr<Mesh> Mesh::CreateBox(Vec3 size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Cube";
  const Vec3 h = size * 0.5f;
  const Vec3 axes[6] = {Vec3::right, Vec3::left, Vec3::up, Vec3::down, Vec3::forward, Vec3::back};
  for (const Vec3& n : axes) {
    // Two axes spanning the face.
    const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3::right : Vec3::up;
    // u must not be parallel to n, which would make this product zero: the up and down faces take
    // right, the other four take up.
    const Vec3 v = Vec3::Cross(n, u);
    auto corner = [&](float su, float sv) {
      const Vec3 local = n + u * su + v * sv;
      return Vec3::Scale(local, h);
    };
    // Corners aren't shared between faces: 24 vertices in all, so each face has its own flat
    // normal and the full UV square.
    const uint32_t a = AddVertex(*m, corner(-1, -1), n, {0, 0});
    const uint32_t b = AddVertex(*m, corner(1, -1), n, {1, 0});
    const uint32_t c = AddVertex(*m, corner(1, 1), n, {1, 1});
    const uint32_t d = AddVertex(*m, corner(-1, 1), n, {0, 1});
    AddQuad(*m, a, b, c, d, n);
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<std::pair<float, float>> r;
  for (int i = 0; i <= rings; ++i) r.emplace_back(Mathf::PI * i / rings, 0.0f);
  auto m = Revolve(r, radius, segments, "Sphere");
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateCapsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  // Rounded down to even, 7 to 6, so that one ring falls on the equator, where the halves part.
  rings = std::max(rings, 2) & ~1;
  // Half the length of the straight wall: height 2 and radius 0.5 give 0.5. A height under the
  // diameter gives 0, which leaves a sphere.
  const float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<std::pair<float, float>> r;
  for (int i = 0; i <= rings / 2; ++i) r.emplace_back(Mathf::PI * i / rings, half);
  // The equator comes twice, once raised and once lowered, and Revolve's quads between the two
  // rings form the wall.
  for (int i = rings / 2; i <= rings; ++i) r.emplace_back(Mathf::PI * i / rings, -half);
  return Revolve(r, radius, segments, "Capsule");
}

std::shared_ptr<Mesh> Mesh::CreateCylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  auto m = std::make_shared<Mesh>();
  m->name = "Cylinder";
  const float h = height * 0.5f;
  for (int s = 0; s <= segments; ++s) {
    const float phi = Mathf::PI * 2 * s / segments;
    const Vec3 n{std::cos(phi), 0, std::sin(phi)};
    AddVertex(*m, n * radius + Vec3{0, -h, 0}, n, {static_cast<float>(s) / segments, 0});
    AddVertex(*m, n * radius + Vec3{0, h, 0}, n, {static_cast<float>(s) / segments, 1});
  }
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = s * 2, b = a + 1, c = a + 3, d = a + 2;
    AddQuad(*m, a, b, c, d, m->normals[a] + m->normals[d]);
  }
  for (float y : {-h, h}) {
    const Vec3 n = y > 0 ? Vec3::up : Vec3::down;
    const uint32_t centre = AddVertex(*m, {0, y, 0}, n, {0.5f, 0.5f});
    const uint32_t first = static_cast<uint32_t>(m->positions.size());
    for (int s = 0; s <= segments; ++s) {
      const float phi = Mathf::PI * 2 * s / segments;
      AddVertex(*m, {std::cos(phi) * radius, y, std::sin(phi) * radius}, n,
                {0.5f + std::cos(phi) * 0.5f, 0.5f + std::sin(phi) * 0.5f});
    }
    for (int s = 0; s < segments; ++s) AddTriangle(*m, centre, first + s, first + s + 1, n);
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreatePlane(float size, int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  auto m = std::make_shared<Mesh>();
  m->name = "Plane";
  const int n = subdivisions + 1;
  for (int z = 0; z < n; ++z) {
    for (int x = 0; x < n; ++x) {
      const float u = static_cast<float>(x) / subdivisions, v = static_cast<float>(z) / subdivisions;
      AddVertex(*m, {(u - 0.5f) * size, 0, (v - 0.5f) * size}, Vec3::up, {u, v});
    }
  }
  for (int z = 0; z < subdivisions; ++z) {
    for (int x = 0; x < subdivisions; ++x) {
      // Rows are n vertices long. Two subdivisions make n = 3, and the cell x = 1, z = 1 has a =
      // 4, b = 5, c = 8, d = 7.
      const uint32_t a = z * n + x, b = a + 1, c = a + n + 1, d = a + n;
      AddQuad(*m, a, b, c, d, Vec3::up);
    }
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::CreateQuad(float size) {
  auto m = std::make_shared<Mesh>();
  m->name = "Quad";
  const float h = size * 0.5f;
  const uint32_t a = AddVertex(*m, {-h, -h, 0}, Vec3::back, {0, 0});
  const uint32_t b = AddVertex(*m, {-h, h, 0}, Vec3::back, {0, 1});
  const uint32_t c = AddVertex(*m, {h, h, 0}, Vec3::back, {1, 1});
  const uint32_t d = AddVertex(*m, {h, -h, 0}, Vec3::back, {1, 0});
  AddQuad(*m, a, b, c, d, Vec3::back);
  m->RecalculateBounds();
  return m;
}

const std::vector<uint32_t>& Mesh::ExtremeVertices() const {
  // Directions on a Fibonacci spiral, about 20 degrees apart: the chosen
  // corners reach at least nine tenths as far out as the mesh, seen from any side.
  constexpr int kDirections = 96;
  if (!extremeVertices_.empty() || positions.empty()) return extremeVertices_;
  if (positions.size() <= kDirections) {
    for (uint32_t i = 0; i < positions.size(); ++i) extremeVertices_.push_back(i);
    return extremeVertices_;
  }
  const Vec3 center = bounds.center;
  const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
  for (int d = 0; d < kDirections; ++d) {
    // Heights are the middles of 96 equal slices, from about 0.99 to -0.99; slices of equal height
    // have equal area on a sphere, so the directions spread evenly.
    const float y = 1.0f - 2.0f * (static_cast<float>(d) + 0.5f) / kDirections;
    const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const Vec3 dir{r * std::cos(golden * d), y, r * std::sin(golden * d)};
    uint32_t best = 0;
    float bestDot = -INFINITY;
    for (uint32_t i = 0; i < positions.size(); ++i) {
      // Taking off the centre shifts all the dots for a direction alike, so it doesn't change
      // which vertex wins.
      const float dot = Vec3::Dot(positions[i] - center, dir);
      if (dot > bestDot) bestDot = dot, best = i;
    }
    extremeVertices_.push_back(best);
  }
  // Many directions can pick the same vertex, and unique removes just neighbouring repeats, so the
  // list is sorted first.
  std::sort(extremeVertices_.begin(), extremeVertices_.end());
  extremeVertices_.erase(std::unique(extremeVertices_.begin(), extremeVertices_.end()), extremeVertices_.end());
  return extremeVertices_;
}

const Mesh& Mesh::DetailFor(float projectedRadius) const {
  // Each mesh holds the radius below which the next one takes over, so the thresholds must fall
  // along the chain. A builtin sphere at 0.1 passes 0.24, 0.165 and 0.13, then stops at the 20 by
  // 8 level, as 0.1 isn't below 0.094.
  const Mesh* m = this;
  while (m->lowDetail && projectedRadius < m->lowDetailBelow) m = m->lowDetail.get();
  return *m;
}

std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name) {
  // Built on the first call and then shared: callers of the same name get the same mesh, so a
  // change to it shows everywhere. std::less<> lets find take a string_view without making a
  // string.
  static const std::map<std::string, std::shared_ptr<Mesh>, std::less<>> builtins = [] {
    // Each level is drawn below the given projected bounds radius (of the
    // fine mesh): where its outline strays at most a pixel and a half from the
    // true shape on a 1280-pixel tall screen.
    struct Level {
      std::shared_ptr<Mesh> mesh;
      float below;
    };
    auto chain = [](std::shared_ptr<Mesh> fine, std::vector<Level> levels) {
      Mesh* at = fine.get();
      for (size_t i = 0; i < levels.size(); ++i) {
        levels[i].mesh->name = fine->name + " (detail " + std::to_string(i + 1) + ")";
        at->lowDetail = levels[i].mesh;
        at->lowDetailBelow = levels[i].below;
        at = at->lowDetail.get();
      }
      return fine;
    };
    auto convex = [](std::shared_ptr<Mesh> m) {
      // DetailFor can return any level, so the flag has to be on all of them.
      for (Mesh* at = m.get(); at; at = at->lowDetail.get()) at->convex = true;
      return m;
    };
    return std::map<std::string, std::shared_ptr<Mesh>, std::less<>>{
        {"Cube", convex(CreateBox())},
        {"Sphere", convex(chain(CreateSphere(), {{CreateSphere(0.5f, 24, 12), 0.24f},
                                          {CreateSphere(0.5f, 20, 10), 0.165f},
                                          {CreateSphere(0.5f, 20, 8), 0.13f},
                                          {CreateSphere(0.5f, 14, 8), 0.094f},
                                          {CreateSphere(0.5f, 14, 6), 0.071f},
                                          {CreateSphere(0.5f, 10, 6), 0.052f},
                                          {CreateSphere(0.5f, 10, 4), 0.0355f},
                                          {CreateSphere(0.5f, 6, 4), 0.0228f},
                                          {CreateSphere(0.5f, 4, 2), 0.0138f}}))},
        {"Capsule", convex(chain(CreateCapsule(), {{CreateCapsule(0.5f, 2, 16, 8), 0.15f},
                                            {CreateCapsule(0.5f, 2, 12, 8), 0.111f},
                                            {CreateCapsule(0.5f, 2, 12, 6), 0.088f},
                                            {CreateCapsule(0.5f, 2, 10, 6), 0.073f},
                                            {CreateCapsule(0.5f, 2, 8, 6), 0.056f},
                                            {CreateCapsule(0.5f, 2, 8, 4), 0.0425f},
                                            {CreateCapsule(0.5f, 2, 6, 4), 0.032f},
                                            {CreateCapsule(0.5f, 2, 4, 2), 0.0195f}}))},
        {"Cylinder", convex(chain(CreateCylinder(), {{CreateCylinder(0.5f, 2, 16), 0.29f},
                                              {CreateCylinder(0.5f, 2, 12), 0.168f},
                                              {CreateCylinder(0.5f, 2, 10), 0.117f},
                                              {CreateCylinder(0.5f, 2, 8), 0.075f},
                                              {CreateCylinder(0.5f, 2, 6), 0.0425f},
                                              {CreateCylinder(0.5f, 2, 5), 0.03f},
                                              {CreateCylinder(0.5f, 2, 4), 0.0195f}}))},
        {"Plane", convex(CreatePlane())},
        {"Quad", convex(CreateQuad())},
    };
  }();
  auto it = builtins.find(name);
  return it == builtins.end() ? nullptr : it->second;
}

std::shared_ptr<Mesh> Mesh::ParseObj(std::string_view text, std::string name, std::string* error) {
  std::vector<Vec3> v, vn;
  std::vector<Vec2> vt;
  auto m = std::make_shared<Mesh>();
  m->name = std::move(name);
  // A vertex has one position, UV and normal, while OBJ indexes them apart, so each distinct
  // triple becomes a vertex: 1/1/1 and 1/2/1 make two, and repeats share one.
  std::map<std::tuple<int, int, int>, uint32_t> remap;
  bool anyNormals = false;
  auto fail = [&](int line, const std::string& why) -> std::shared_ptr<Mesh> {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return nullptr;
  };
  // Resolves a 1-based (or negative, relative) OBJ index; -1 when absent.
  auto resolve = [](long index, size_t count) -> int {
    // With 8 entries, 8 and -1 both give 7, while 9 and -9 give -2, out of range. Relative indices
    // count back from the entries read so far, so faces must be resolved as they are met.
    if (index > 0) return index <= static_cast<long>(count) ? static_cast<int>(index - 1) : -2;
    if (index < 0) return static_cast<long>(count) + index >= 0 ? static_cast<int>(count + index) : -2;
    return -1;
  };
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string key;
    if (!(in >> key)) continue;
    if (key == "v" || key == "vn") {
      Vec3 p;
      if (!(in >> p.x >> p.y >> p.z)) return fail(lineNo, "expected three numbers after '" + key + "'");
      p.z = -p.z;  // right-handed file, left-handed engine
      (key == "v" ? v : vn).push_back(p);
    } else if (key == "vt") {
      Vec2 t;
      if (!(in >> t.x >> t.y)) return fail(lineNo, "expected two numbers after 'vt'");
      vt.push_back(t);
    } else if (key == "f") {
      std::vector<uint32_t> face;
      std::string corner;
      while (in >> corner) {
        long idx[3] = {0, 0, 0};
        int part = 0;
        size_t start = 0;
        // i runs one past the last character, so the end closes a part as a slash does. 7//3 gives
        // 7, 0, 3, and the 0 reads as absent.
        for (size_t i = 0; i <= corner.size() && part < 3; ++i) {
          if (i == corner.size() || corner[i] == '/') {
            if (i > start) {
              auto [ptr, ec] = std::from_chars(corner.data() + start, corner.data() + i, idx[part]);
              if (ec != std::errc() || ptr != corner.data() + i) return fail(lineNo, "bad face corner '" + corner + "'");
            }
            ++part;
            start = i + 1;
          }
        }
        const int pi = resolve(idx[0], v.size()), ti = resolve(idx[1], vt.size()), ni = resolve(idx[2], vn.size());
        if (pi < 0 || ti == -2 || ni == -2) return fail(lineNo, "face corner '" + corner + "' points past the data");
        auto key3 = std::make_tuple(pi, ti, ni);
        auto it = remap.find(key3);
        if (it == remap.end()) {
          m->positions.push_back(v[pi]);
          m->uvs.push_back(ti >= 0 ? vt[ti] : Vec2{});
          m->normals.push_back(ni >= 0 ? vn[ni] : Vec3::zero);
          anyNormals = anyNormals || ni >= 0;
          it = remap.emplace(key3, static_cast<uint32_t>(m->positions.size() - 1)).first;
        }
        face.push_back(it->second);
      }
      // The corners then fan out from the first, which suits convex faces: a quad 0 1 2 3 becomes
      // 0 2 1 and 0 3 2.
      if (face.size() < 3) return fail(lineNo, "a face needs at least three corners");
      // Mirroring z turned the file's counter-clockwise faces around: wind them back.
      for (size_t i = 1; i + 1 < face.size(); ++i) m->indices.insert(m->indices.end(), {face[0], face[i + 1], face[i]});
    } else if (key == "usemtl" || key == "g" || key == "o") {
      if (key != "usemtl") continue;
      const uint32_t at = static_cast<uint32_t>(m->indices.size());
      if (!m->subMeshes.empty()) m->subMeshes.back().indexCount = at - m->subMeshes.back().firstIndex;
      // Faces before the first usemtl get a range of their own: 6 indices so far give {0, 6}, then
      // {6, 0}, whose count is filled in at the next usemtl or at the end.
      if (m->subMeshes.empty() && at > 0) m->subMeshes.push_back({0, at});
      m->subMeshes.push_back({at, 0});
    }
    // Other statements (mtllib, s, l, ...) carry nothing a mesh keeps.
  }
  if (!m->subMeshes.empty()) {
    auto& last = m->subMeshes.back();
    last.indexCount = static_cast<uint32_t>(m->indices.size()) - last.firstIndex;
    m->subMeshes.erase(std::remove_if(m->subMeshes.begin(), m->subMeshes.end(),
                                      [](const SubMesh& s) { return s.indexCount == 0; }),
                       m->subMeshes.end());
    // The ranges cover the indices without gaps, so a single one is the whole list, which
    // subMesh() also gives for an empty vector.
    if (m->subMeshes.size() == 1) m->subMeshes.clear();
  }
  if (m->indices.empty()) return fail(lineNo, "no faces");
  if (!anyNormals) m->RecalculateNormals();
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::LoadObj(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Stands as the reason when the file doesn't open; ParseObj overwrites it when parsing fails.
  std::string error = "cannot open the file";
  if (file) {
    std::stringstream buffer;
    buffer << file.rdbuf();
    if (auto m = ParseObj(buffer.str(), path.stem().string(), &error)) return m;
  }
  LogWarning("Mesh '{}' could not be loaded ({}); drawing a cube in its place", path.string(), error);
  auto cube = CreateBox();
  cube->name = path.stem().string();
  return cube;
}

}  // namespace kp
