/*
 * Turns authored collider fields into usable geometry, answers bounds and nearest-point queries on
 * it, and builds the Bullet shapes for simulation. Each shape() returns unscaled object-space
 * geometry with bad numbers replaced; bounds(), ClosestPoint() and BuildColliderShape() start from
 * that result and apply the object's scale themselves. The two queries read the transform directly
 * and need no physics world. Enabling registers the component with the engine's world, and rec_ is
 * its link to the record kept there. attachedRigidbody() depends on that record, so it flushes
 * pending world changes before answering.
 */
#include "platform/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

namespace kp {

namespace {

using physics_detail::FromBt;
using physics_detail::ToBt;

// Floor for built radii and half extents, so a zero size or zero scale still gives Bullet a shape
// with some volume.
constexpr float kMinSize = 1e-4f;
constexpr float kPi = std::numbers::pi_v<float>;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxAxis(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// The collider's frame in world space and the absolute scale of its object.
struct Frame {
  Vec3 center;
  Quat rotation;
  Vec3 scale;
};

// The centre goes through the whole transform, while rotation and scale stay separate because the
// primitive shapes need scaled dimensions and a rigid pose.
Frame FrameOf(const Collider& c, const ColliderShape& s) {
  const Transform* t = c.transform();
  return {t->TransformPoint(s.center), t->rotation(), Abs(t->lossyScale())};
}

// Dimensions after scaling, in world units.
struct CapsuleDims {
  int axis;
  float radius;
  float half;  // half length of the segment between the caps' centres
};

// Scales a capsule without distorting its round caps: the radius follows the larger of the two
// scales across the axis, the height the scale along it. With radius 0.5, height 2, direction 1
// and scale (1, 3, 2), the radius is 1, the height 6 and half is 2.
CapsuleDims CapsuleOf(const ColliderShape& s, Vec3 scale) {
  const int axis = std::clamp(s.direction, 0, 2);
  const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float r = std::max(s.radius * across, kMinSize);
  // A height too short for both caps is raised to 2r, so half is never negative and the capsule
  // becomes a sphere.
  const float h = std::max(s.height * scale[axis], 2 * r);
  return {axis, r, (h - 2 * r) * 0.5f};
}

Vec3 AxisVector(int axis) { return axis == 0 ? Vec3::right : (axis == 1 ? Vec3::up : Vec3::forward); }

// The point of triangle abc nearest to p.
Vec3 ClosestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  // The d values are projections onto the two edges from a. They tell which region p falls in: a
  // corner, an edge or the face, tested in turn.
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = Vec3::Dot(ab, ap), d2 = Vec3::Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = p - b;
  const float d3 = Vec3::Dot(ab, bp), d4 = Vec3::Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  // vc, vb and va are unnormalised weights of corners c, b and a. One that is zero or less puts p
  // on or beyond the edge opposite that corner.
  const float vc = d1 * d4 - d3 * d2;
  // d1 - d3 equals the squared length of ab, so the quotient is the fraction along the edge. For a
  // = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 is 4 and d3 is -12, giving 0.25 and
  // the point (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - c;
  const float d5 = Vec3::Dot(ab, cp), d6 = Vec3::Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // p projects inside the face, so dividing by the sum turns the weights into barycentric
  // coordinates.
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Checks each index once so that callers may then index the vertices directly. A mesh with
// vertices but no triangles passes; code that needs triangles tests their count separately.
bool MeshUsable(const CollisionMesh* mesh) {
  if (!mesh || mesh->vertices.empty()) return false;
  for (uint32_t i : mesh->triangles)
    if (i >= mesh->vertices.size()) return false;
  return true;
}

}  // namespace

// --- Component. ---

Collider::~Collider() {
  // Takes the record out of the world before the component it points to is gone.
  if (rec_) rec_->world->RemoveCollider(*rec_);
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Of(*engine())) physics_detail::Access::Impl(*w).AddCollider(*this);
}

void Collider::OnDisable() {
  if (rec_) rec_->world->RemoveCollider(*rec_);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!rec_) return nullptr;
  // Pending changes can decide which body owns this collider. The flush may also alter the record
  // link, so rec_ is tested again below.
  if (rec_->world->pending) rec_->world->Flush();
  return (rec_ && rec_->body) ? rec_->body->comp : nullptr;
}

// shape() runs for each query and build, so one flag keeps a bad field from filling the log. The
// flag is shared by all fields: only the first bad one is named. It is mutable because shape() is
// const.
void Collider::WarnBadShape(const char* field) const {
  if (warned_) return;
  warned_ = true;
  LogWarning("'{}': collider {} is negative or not finite; using a valid value instead",
             gameObject() ? gameObject()->name() : std::string("?"), field);
}

Bounds Collider::bounds() const {
  const ColliderShape s = shape();
  const Frame f = FrameOf(*this, s);
  const Mat4 r = Mat4::Rotate(f.rotation);
  // Half extents of the world-aligned box around a rotated box: each world axis sums the absolute
  // shares of the three local axes. A half size of (1, 2, 3) turned 90 degrees about z gives (2,
  // 1, 3).
  auto boxExtents = [&](Vec3 half) {
    Vec3 e;
    for (int i = 0; i < 3; ++i)
      e[i] = std::fabs(r(i, 0)) * half.x + std::fabs(r(i, 1)) * half.y + std::fabs(r(i, 2)) * half.z;
    return e;
  };
  switch (s.kind) {
    case ColliderShapeKind::Box:
      return Bounds(f.center, boxExtents(Vec3::Scale(s.size, f.scale) * 0.5f) * 2.0f);
    case ColliderShapeKind::Sphere: {
      // The largest axis scale keeps the shape a sphere under uneven scale: radius 0.5 at scale
      // (1, 2, 3) becomes 1.5.
      const float rad = std::max(s.radius * MaxAxis(f.scale), kMinSize);
      return Bounds(f.center, Vec3::one * (2 * rad));
    }
    case ColliderShapeKind::Capsule: {
      const CapsuleDims d = CapsuleOf(s, f.scale);
      const Vec3 axis = f.rotation * AxisVector(d.axis);
      // The box around the inner segment, grown by the radius on each side; Abs makes the
      // direction of the axis irrelevant.
      const Vec3 e = Abs(axis) * d.half + Vec3::one * d.radius;
      return Bounds(f.center, e * 2.0f);
    }
    case ColliderShapeKind::ConvexMesh:
    case ColliderShapeKind::TriangleMesh: {
      if (!s.mesh || s.mesh->vertices.empty()) return Bounds(f.center, Vec3::zero);
      const Transform* t = transform();
      // Starts from a real vertex, so the box does not stretch to a point the mesh never reaches.
      Bounds b(t->TransformPoint(s.mesh->vertices.front()), Vec3::zero);
      for (Vec3 v : s.mesh->vertices) b.Encapsulate(t->TransformPoint(v));
      return b;
    }
  }
  return Bounds(f.center, Vec3::zero);
}

Vec3 Collider::ClosestPoint(Vec3 position) const {
  // A NaN would slip through the clamps and comparisons below.
  if (!Finite(position)) return position;
  const ColliderShape s = shape();
  const Frame f = FrameOf(*this, s);
  // Only translation and rotation are undone, not scale, so lengths here are world lengths and
  // match the scaled dimensions used below.
  const Vec3 local = Quat::Inverse(f.rotation) * (position - f.center);
  switch (s.kind) {
    case ColliderShapeKind::Box: {
      const Vec3 half = Vec3::Scale(s.size, f.scale) * 0.5f;
      // Clamping each axis gives the nearest point: with half (1, 1, 1), a local point (3, 0.5,
      // -2) becomes (1, 0.5, -1).
      const Vec3 clamped(std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
                         std::clamp(local.z, -half.z, half.z));
      // Nothing was clamped, so the point is inside; returning the input avoids rounding from a
      // trip through the rotation.
      if (clamped == local) return position;
      return f.center + f.rotation * clamped;
    }
    case ColliderShapeKind::Sphere: {
      const float r = std::max(s.radius * MaxAxis(f.scale), kMinSize);
      const float d = local.magnitude();
      // The radius is at least kMinSize, so this also catches d = 0 before the division.
      if (d <= r) return position;
      return f.center + f.rotation * (local * (r / d));
    }
    case ColliderShapeKind::Capsule: {
      const CapsuleDims d = CapsuleOf(s, f.scale);
      Vec3 seg;
      // Nearest point on the segment between the cap centres; the other two components rely on a
      // default Vec3 being zero.
      seg[d.axis] = std::clamp(local[d.axis], -d.half, d.half);
      const Vec3 v = local - seg;
      const float len = v.magnitude();
      if (len <= d.radius) return position;
      return f.center + f.rotation * (seg + v * (d.radius / len));
    }
    case ColliderShapeKind::ConvexMesh: {
      if (!MeshUsable(s.mesh.get())) return f.center;
      btConvexHullShape hull;
      // Passing false puts off the bounding box update, which is then done once after the last
      // point.
      for (Vec3 v : s.mesh->vertices) hull.addPoint(ToBt(Vec3::Scale(v, f.scale)), false);
      hull.recalcLocalAabb();
      // Without this, Bullet's default margin would be counted as part of the hull and shift the
      // answer outward.
      hull.setMargin(0);
      // A sphere of radius zero stands for the query point, so the detector measures the distance
      // from a point to the hull.
      btSphereShape point(0);
      btVoronoiSimplexSolver simplex;
      btGjkEpaPenetrationDepthSolver penetration;
      btGjkPairDetector gjk(&point, &hull, &simplex, &penetration);
      btGjkPairDetector::ClosestPointInput in;
      in.m_transformA = btTransform(btQuaternion::getIdentity(), ToBt(position));
      in.m_transformB = ToBt(f.center, f.rotation);
      btPointCollector out;
      gjk.getClosestPoints(in, out, nullptr);
      // No result or a distance of zero or less means the point touches the hull or lies within
      // it.
      if (!out.m_hasResult || out.m_distance <= 0) return position;
      // Bullet reports the contact point on the second shape, so the hull has to be the second
      // argument of the detector.
      return FromBt(out.m_pointInWorld);
    }
    case ColliderShapeKind::TriangleMesh: {
      if (!MeshUsable(s.mesh.get()) || s.mesh->triangles.size() < 3) return f.center;
      const Transform* t = transform();
      const auto& verts = s.mesh->vertices;
      const auto& tris = s.mesh->triangles;
      Vec3 best = t->TransformPoint(verts[tris[0]]);
      float bestD = (best - position).sqrMagnitude();
      // The bound skips an incomplete last triple: seven indices give two triangles.
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        // Corners are moved to world space first, because nearest distances measured before an
        // uneven scale would pick the wrong point.
        Vec3 q = ClosestOnTriangle(position, t->TransformPoint(verts[tris[i]]), t->TransformPoint(verts[tris[i + 1]]),
                                   t->TransformPoint(verts[tris[i + 2]]));
        float d = (q - position).sqrMagnitude();
        if (d < bestD) {
          bestD = d;
          best = q;
        }
      }
      return best;
    }
  }
  return position;
}

// --- Shapes. ---

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShapeKind::Box;
  s.center = center;
  if (!Finite(center)) {
    WarnBadShape("center");
    s.center = Vec3::zero;
  }
  s.size = size;
  // Tested before the sign check, since a NaN compares false with zero and would pass it.
  if (!Finite(size)) {
    WarnBadShape("size");
    s.size = Vec3::one;
  } else if (size.x < 0 || size.y < 0 || size.z < 0) {
    WarnBadShape("size");
    s.size = Abs(size);
  }
  return s;
}

void Collider::SetRoundShape(Vec3 center, float radius, ColliderShape& s) const {
  s.center = center;
  if (!Finite(center)) {
    WarnBadShape("center");
    s.center = Vec3::zero;
  }
  s.radius = radius;
  if (!std::isfinite(radius)) {
    WarnBadShape("radius");
    s.radius = 0.5f;
  } else if (radius < 0) {
    WarnBadShape("radius");
    s.radius = -radius;
  }
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShapeKind::Sphere;
  SetRoundShape(center, radius, s);
  return s;
}

// SetRoundShape must run before the height is handled, because a non-finite height falls back to
// twice the corrected radius, which makes a sphere. A negative height loses its sign and an
// unknown direction becomes y.
ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShapeKind::Capsule;
  SetRoundShape(center, radius, s);
  s.height = height;
  if (!std::isfinite(height) || height < 0) {
    WarnBadShape("height");
    s.height = std::isfinite(height) ? -height : 2 * s.radius;
  }
  s.direction = direction;
  if (direction < 0 || direction > 2) {
    WarnBadShape("direction");
    s.direction = 1;
  }
  return s;
}

// An absent mesh gives no warning. An unusable one is still handed on; code that follows the
// indices checks it again and falls back.
ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = convex ? ColliderShapeKind::ConvexMesh : ColliderShapeKind::TriangleMesh;
  s.mesh = sharedMesh;
  if (sharedMesh && !MeshUsable(sharedMesh.get())) WarnBadShape("sharedMesh (an index outside the vertices)");
  return s;
}

// --- Value helpers of the result types. ---

Transform* Collision::transform() const { return gameObject ? gameObject->transform() : nullptr; }

ContactPoint Collision::GetContact(int index) const {
  if (index < 0 || index >= contactCount()) {
    LogWarning("collision: contact {} of {} asked for", index, contactCount());
    return {};
  }
  return contacts[static_cast<size_t>(index)];
}

// Goes through attachedRigidbody(), so asking for the body may flush pending physics changes.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

namespace physics_detail {

// Builds the Bullet shape at its final scaled size and fills in the record's volume and inner
// radius. The shape's centre offset is not part of the geometry, so whoever places the shape has
// to apply it. forDynamicBody matters only for triangle meshes.
void WorldImpl::BuildColliderShape(ColliderRec& c, bool forDynamicBody) {
  Collider& comp = *c.comp;
  const ColliderShape s = comp.shape();
  const Vec3 rawScale = comp.transform()->lossyScale();
  const Vec3 scale = Abs(rawScale);
  // Keeps the inputs this shape was built from; the scale is stored with its signs, although the
  // geometry uses absolute values.
  c.builtShape = s;
  c.builtScale = rawScale;
  c.builtAsHull = false;
  c.meshArray.reset();
  c.meshVertices.clear();
  c.meshIndices.clear();
  std::unique_ptr<btCollisionShape> shape;
  // Used for an unusable mesh, so the record still ends up with a valid, tiny shape.
  auto pointShape = [&] {
    c.volume = kMinSize * kMinSize * kMinSize;
    c.innerRadius = kMinSize;
    return std::make_unique<btSphereShape>(kMinSize);
  };
  switch (s.kind) {
    case ColliderShapeKind::Box: {
      // Each axis has its own floor, so a flat box of size (1, 0, 1) keeps half extents (0.5,
      // 0.0001, 0.5).
      Vec3 half = Vec3::Max(Vec3::Scale(s.size, scale) * 0.5f, Vec3(kMinSize, kMinSize, kMinSize));
      shape = std::make_unique<btBoxShape>(ToBt(half));
      c.volume = 8 * half.x * half.y * half.z;
      c.innerRadius = std::min(half.x, std::min(half.y, half.z));
      break;
    }
    case ColliderShapeKind::Sphere: {
      const float r = std::max(s.radius * MaxAxis(scale), kMinSize);
      shape = std::make_unique<btSphereShape>(r);
      c.volume = 4.0f / 3.0f * kPi * r * r * r;
      c.innerRadius = r;
      break;
    }
    case ColliderShapeKind::Capsule: {
      const CapsuleDims d = CapsuleOf(s, scale);
      // Bullet's capsules take the distance between cap centres, not the full height: radius 0.5
      // and height 2 give a cylinder of 1.
      const float cylinder = 2 * d.half;
      if (d.axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(d.radius, cylinder);
      else if (d.axis == 1)
        shape = std::make_unique<btCapsuleShape>(d.radius, cylinder);
      else
        shape = std::make_unique<btCapsuleShapeZ>(d.radius, cylinder);
      c.volume = kPi * d.radius * d.radius * cylinder + 4.0f / 3.0f * kPi * d.radius * d.radius * d.radius;
      c.innerRadius = d.radius;
      break;
    }
    case ColliderShapeKind::ConvexMesh:
    case ColliderShapeKind::TriangleMesh: {
      const CollisionMesh* mesh = s.mesh.get();
      if (!MeshUsable(mesh)) {
        shape = pointShape();
        break;
      }
      // Bullet's triangle mesh shape is meant for static geometry, so a dynamic body gets a hull,
      // as does a mesh without one whole triangle.
      const bool hull = s.kind == ColliderShapeKind::ConvexMesh || forDynamicBody || mesh->triangles.size() < 3;
      Bounds box(Vec3::Scale(mesh->vertices.front(), scale), Vec3::zero);
      for (Vec3 v : mesh->vertices) box.Encapsulate(Vec3::Scale(v, scale));
      // The box around the scaled vertices stands in for the true volume, floored for flat meshes.
      // The inner radius is half the smallest half extent: extents (2, 1, 3) give 0.5.
      c.volume = std::max(box.size().x * box.size().y * box.size().z, kMinSize * kMinSize * kMinSize);
      c.innerRadius = std::max(std::min(box.extents.x, std::min(box.extents.y, box.extents.z)) * 0.5f, kMinSize);
      if (hull) {
        if (s.kind == ColliderShapeKind::TriangleMesh) {
          c.builtAsHull = true;
          LogWarning("'{}': a non-convex mesh collider on a dynamic body collides as its convex hull",
                     comp.gameObject()->name());
        }
        auto h = std::make_unique<btConvexHullShape>();
        for (Vec3 v : mesh->vertices) h->addPoint(ToBt(Vec3::Scale(v, scale)), false);
        h->recalcLocalAabb();
        // Hull margins grow the shape outward; keep them thin.
        h->setMargin(0.004f);
        shape = std::move(h);
      } else {
        for (Vec3 v : mesh->vertices) {
          Vec3 p = Vec3::Scale(v, scale);
          c.meshVertices.insert(c.meshVertices.end(), {p.x, p.y, p.z});
        }
        // Integer division drops an incomplete last triple.
        const size_t triangles = mesh->triangles.size() / 3;
        for (size_t i = 0; i < triangles * 3; ++i) c.meshIndices.push_back(static_cast<int>(mesh->triangles[i]));
        // Bullet keeps pointers into these vectors instead of copying them. They must be full
        // before data() is taken and must not be resized while the shape is in use, which is why
        // they live in the record.
        c.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(triangles), c.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            static_cast<int>(mesh->vertices.size()), c.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        shape = std::make_unique<btBvhTriangleMeshShape>(c.meshArray.get(), true);
      }
      break;
    }
  }
  // Leads from a Bullet shape back to its collider record, so the record must stay at the same
  // address.
  shape->setUserPointer(&c);
  c.shape = std::move(shape);
  c.built = true;
}

}  // namespace physics_detail

}  // namespace kp
