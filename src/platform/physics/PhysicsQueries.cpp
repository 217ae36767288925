// Ray casts, sphere casts and overlaps.

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace kp {

namespace physics_detail {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Filters in two stages. ObjectMayMatch cheaply rejects whole Bullet objects before any shape
// test, and ColliderMatches then decides for the single collider that was hit.
struct QueryFilter {
  const WorldImpl* world;
  LayerMask mask;
  bool hitTriggers;

  bool ObjectMayMatch(const btCollisionObject* o) const {
    auto* ref = o ? static_cast<const ObjectRef*>(o->getUserPointer()) : nullptr;
    if (!ref) return false;
    if (ref->trigger && !hitTriggers) return false;
    // The layers here are a union over the object's colliders, so passing is not yet a match. A
    // body with colliders on layers 3 and 5 passes a mask of layer 5 alone, and a hit on its layer
    // 3 collider is turned down later by ColliderMatches.
    return (ref->layers & mask) != 0;
  }
  bool ColliderMatches(const ColliderRec* c) const {
    // Resolving a hit can give null, and a collider's component may be inactive while its record
    // still exists, so both are ruled out before the layer is read.
    if (!c || !c->homed || !c->comp->isActiveAndEnabled()) return false;
    if (c->trigger && !hitTriggers) return false;
    return ((1u << c->layer) & mask) != 0;
  }
};

QueryFilter MakeFilter(const WorldImpl& w, LayerMask mask, QueryTriggerInteraction triggers) {
  // An explicit Collide wins over the world setting; the setting counts only for UseGlobal, and
  // other values leave triggers out.
  bool hit = triggers == QueryTriggerInteraction::Collide ||
             (triggers == QueryTriggerInteraction::UseGlobal && w.settings.queriesHitTriggers);
  return {&w, mask, hit};
}

// How far a cast from `origin` can usefully go: past everything in the world.
float ReachOf(const WorldImpl& w, Vec3 origin, float maxDistance, float radius) {
  // A finite distance is used as given. An infinite one must be replaced, since the end point and
  // every distance computed as fraction times length would otherwise not be finite.
  if (std::isfinite(maxDistance)) return maxDistance;
  btVector3 lo, hi;
  w.broadphase->getBroadphaseAabb(lo, hi);
  float reach = 0;
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick the low or high side on each axis, so i = 5 gives high x, low y,
    // high z. The farthest corner bounds the distance to everything in the box, wherever the
    // origin lies.
    Vec3 corner((i & 1) ? hi.x() : lo.x(), (i & 2) ? hi.y() : lo.y(), (i & 4) ? hi.z() : lo.z());
    reach = std::max(reach, (corner - origin).magnitude());
  }
  // With bounds of -10 to 10 on each axis, an origin at the centre and radius 0.5, the reach is
  // about 17.32 + 0.5 + 1 = 18.82.
  return reach + radius + 1.0f;
}

// Gives results an order that does not depend on how Bullet walks its trees. Overlap sorts with it
// and SweepCollector searches with it, so both must keep using the same comparison.
struct ColliderOrder {
  bool operator()(const ColliderRec* a, const ColliderRec* b) const {
    return Access::Order(*a->comp) < Access::Order(*b->comp);
  }
};

struct CastHit {
  ColliderRec* collider;
  btScalar fraction;
  btVector3 point, normal;
};

// Collects ray hits in one of two modes: the nearest hit only, or the nearest hit on each
// collider. Hit points stay zero here, because the callers work them out from the fraction.
struct RayCollector final : btCollisionWorld::RayResultCallback {
  RayCollector(const WorldImpl& w, const QueryFilter& f, Vec3 o, bool everyHit)
      : world(w), filter(f), origin(o), all(everyHit) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // Replaces Bullet's own group and mask test, so a query depends on its mask and not on the
    // layer collision matrix.
    return filter.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = world.Resolve(r.m_collisionObject, part, index);
    // Returning the unchanged fraction ignores the hit without shortening the ray, so colliders
    // behind a rejected one can still be found.
    if (!filter.ColliderMatches(c)) return m_closestHitFraction;
    // A ray never hits a collider it starts inside.
    if (c->builtShape.kind != ColliderShapeKind::TriangleMesh && c->comp->ClosestPoint(origin) == origin)
      return m_closestHitFraction;
    // Bullet may report the normal in the object's space; only the rotation is applied, as a
    // direction has no position.
    btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (all) {
      // One collider can be reported several times, for instance by several triangles of a mesh,
      // so its entry is kept once with the smallest fraction.
      auto it = std::find_if(hits.begin(), hits.end(), [&](const CastHit& h) { return h.collider == c; });
      if (it == hits.end())
        hits.push_back({c, r.m_hitFraction, {}, normal});
      else if (r.m_hitFraction < it->fraction)
        *it = {c, r.m_hitFraction, {}, normal};
      // The closest fraction is never lowered in this mode; lowering it would make Bullet skip
      // colliders farther along the ray.
      return m_closestHitFraction;
    }
    if (r.m_hitFraction < m_closestHitFraction) {
      // Lowering the fraction lets Bullet prune whatever lies beyond this hit. Equal fractions
      // keep the hit that came first.
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      hits.assign(1, {c, r.m_hitFraction, {}, normal});
    }
    return m_closestHitFraction;
  }

  const WorldImpl& world;
  QueryFilter filter;
  Vec3 origin;
  bool all;
  std::vector<CastHit> hits;
};

// Keeps the nearest hit of a swept shape, looking past the colliders in the excluded list. That
// list is held by reference, so it must outlive the sweep, and it must be sorted by ColliderOrder
// for the binary search.
struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
  SweepCollector(const WorldImpl& w, const QueryFilter& f, const std::vector<ColliderRec*>& skip)
      : world(w), filter(f), excluded(skip) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -1;
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = world.Resolve(r.m_hitCollisionObject, part, index);
    if (!filter.ColliderMatches(c)) return m_closestHitFraction;
    if (std::binary_search(excluded.begin(), excluded.end(), c, ColliderOrder())) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    hit = {c, r.m_hitFraction, r.m_hitPointLocal, normal};
    found = true;
    return m_closestHitFraction;
  }

  const WorldImpl& world;
  QueryFilter filter;
  const std::vector<ColliderRec*>& excluded;
  CastHit hit{};
  bool found = false;
};

// Gathers each collider touching the query object once, however many contact points the pair has.
struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  OverlapCollector(const WorldImpl& w, const QueryFilter& f, const btCollisionObject& q)
      : world(w), filter(f), query(q) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.ObjectMayMatch(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                           const btCollisionObjectWrapper* w1, int part1, int index1) override {
    // Contact points can also be reported for shapes that are close but still apart; a positive
    // distance means a gap, so only touching or penetrating shapes count.
    if (cp.getDistance() > 0) return 0;
    // The query object can come on either side of the pair, so the other side's wrapper, part and
    // index have to be chosen to match.
    const bool firstIsQuery = w0->getCollisionObject() == &query;
    const btCollisionObjectWrapper* other = firstIsQuery ? w1 : w0;
    // The wrapper of a compound child carries the child's shape, which knows its collider.
    auto* c = static_cast<ColliderRec*>(other->getCollisionShape()->getUserPointer());
    // Without a collider of this world on the shape, the object and its child index are used to
    // find one.
    if (!c || c->world != &world)
      c = world.Resolve(other->getCollisionObject(), firstIsQuery ? part1 : part0, firstIsQuery ? index1 : index0);
    if (filter.ColliderMatches(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }

  const WorldImpl& world;
  QueryFilter filter;
  const btCollisionObject& query;
  std::vector<ColliderRec*> found;
};

// Tests a shape at a pose and returns the matching colliders without duplicates, sorted by
// ColliderOrder. The query object lives only for this call and is never added to the world; the
// shape stays the caller's.
std::vector<ColliderRec*> Overlap(WorldImpl& w, btCollisionShape& shape, const btTransform& pose,
                                  const QueryFilter& filter) {
  btCollisionObject query;
  query.setCollisionShape(&shape);
  query.setWorldTransform(pose);
  OverlapCollector collector(w, filter, query);
  w.world->contactTest(&query, collector);
  std::sort(collector.found.begin(), collector.found.end(), ColliderOrder());
  return std::move(collector.found);
}

// Warns once per world for all kinds of query together, so after a bad Raycast a bad OverlapBox is
// silent. It returns false so that a bool query can return the call directly.
bool WarnBadQuery(WorldImpl& w, const char* what) {
  if (!w.warnedBadQuery) LogWarning("physics: {} with a non-finite or degenerate argument finds nothing", what);
  w.warnedBadQuery = true;
  return false;
}

}  // namespace

}  // namespace physics_detail

using physics_detail::CastHit;
using physics_detail::ColliderRec;
using physics_detail::FromBt;
using physics_detail::ToBt;
using physics_detail::WorldImpl;

namespace {

RaycastHit MakeHit(const CastHit& h, Vec3 point, float distance) {
  RaycastHit hit;
  hit.collider = h.collider->comp;
  hit.point = point;
  // A zero normal is passed on as it is, since normalizing it would divide by zero.
  hit.normal = FromBt(h.normal.length2() > 0 ? h.normal.normalized() : h.normal);
  hit.distance = distance;
  return hit;
}

bool CastArgumentsValid(Vec3 origin, Vec3 direction, float maxDistance) {
  // The direction need not be a unit vector, but must be longer than about 1e-6 to be normalized.
  // An infinite maxDistance is accepted, and ReachOf bounds it later.
  return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) && std::isfinite(direction.x) &&
         std::isfinite(direction.y) && std::isfinite(direction.z) && direction.sqrMagnitude() > 1e-12f &&
         !std::isnan(maxDistance) && maxDistance >= 0;
}

}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction triggers) const {
  WorldImpl& w = *impl_;
  if (!CastArgumentsValid(origin, direction, maxDistance)) {
    physics_detail::WarnBadQuery(w, "RaycastAll");
    return {};
  }
  // Pending changes are applied before the reach is measured, because ReachOf reads the broadphase
  // bounds and would miss whatever is not in them yet.
  if (w.pending) w.Flush();
  const Vec3 dir = direction.normalized();
  const float length = physics_detail::ReachOf(w, origin, maxDistance, 0);
  const Vec3 end = origin + dir * length;
  physics_detail::RayCollector collector(w, physics_detail::MakeFilter(w, mask, triggers), origin, true);
  w.world->rayTest(ToBt(origin), ToBt(end), collector);
  std::vector<RaycastHit> out;
  for (const CastHit& h : collector.hits) {
    // The direction is a unit vector, so the fraction scales straight to distance: 0.2 of a 50
    // long ray is a hit at 10.
    float d = static_cast<float>(h.fraction) * length;
    out.push_back(MakeHit(h, origin + dir * d, d));
  }
  // Nearest first; colliders at exactly the same distance fall back to their order number, which
  // keeps the result repeatable.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return physics_detail::Access::Order(*a.collider) < physics_detail::Access::Order(*b.collider);
  });
  return out;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) const {
  WorldImpl& w = *impl_;
  if (!CastArgumentsValid(origin, direction, maxDistance)) return physics_detail::WarnBadQuery(w, "Raycast");
  if (w.pending) w.Flush();
  const Vec3 dir = direction.normalized();
  const float length = physics_detail::ReachOf(w, origin, maxDistance, 0);
  physics_detail::RayCollector collector(w, physics_detail::MakeFilter(w, mask, triggers), origin, false);
  w.world->rayTest(ToBt(origin), ToBt(origin + dir * length), collector);
  // On a miss the caller's hit is left untouched.
  if (collector.hits.empty()) return false;
  const CastHit& h = collector.hits.front();
  float d = static_cast<float>(h.fraction) * length;
  hit = MakeHit(h, origin + dir * d, d);
  return true;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction triggers) const {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              LayerMask mask, QueryTriggerInteraction triggers) const {
  WorldImpl& w = *impl_;
  if (!CastArgumentsValid(origin, direction, maxDistance) || !std::isfinite(radius) || radius < 0)
    return physics_detail::WarnBadQuery(w, "SphereCast");
  // A sphere this small is cast as a ray, which also brings the ray's rule about starting inside a
  // collider.
  if (radius < 1e-6f) return Raycast(origin, direction, hit, maxDistance, mask, triggers);
  if (w.pending) w.Flush();
  const auto filter = physics_detail::MakeFilter(w, mask, triggers);
  btSphereShape sphere(radius);
  // What the sphere already overlaps is looked past.
  const std::vector<ColliderRec*> inside =
      physics_detail::Overlap(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(origin)), filter);
  const Vec3 dir = direction.normalized();
  const float length = physics_detail::ReachOf(w, origin, maxDistance, radius);
  // With a maxDistance of zero there is no path to sweep, and whatever the sphere touches at the
  // start is excluded anyway.
  if (length <= 0) return false;
  physics_detail::SweepCollector collector(w, filter, inside);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
  w.world->convexSweepTest(&sphere, from, to, collector, 0);
  if (!collector.found) return false;
  // The distance is how far the centre travels, while the point is the contact itself. A sphere of
  // radius 0.5 sent from x = 0 at a wall at x = 10 reports a distance of 9.5 and a point at x =
  // 10.
  hit = MakeHit(collector.hit, FromBt(collector.hit.point), static_cast<float>(collector.hit.fraction) * length);
  return true;
}

bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask,
                              QueryTriggerInteraction triggers) const {
  return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, mask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) const {
  WorldImpl& w = *impl_;
  if (!physics_detail::Finite(center) || !std::isfinite(radius) || radius < 0) {
    physics_detail::WarnBadQuery(w, "OverlapSphere");
    return {};
  }
  if (w.pending) w.Flush();
  // A zero radius is allowed and acts as a tiny sphere, in effect a point test.
  btSphereShape sphere(std::max(radius, 1e-5f));
  std::vector<Collider*> out;
  for (ColliderRec* c : physics_detail::Overlap(w, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)),
                                                physics_detail::MakeFilter(w, mask, triggers)))
    out.push_back(c->comp);
  return out;
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, LayerMask mask,
                                                QueryTriggerInteraction triggers) const {
  WorldImpl& w = *impl_;
  // The squared length of the quaternion: near zero it cannot be normalized and the query is
  // refused. Other lengths are accepted, so (0, 0, 0, 2) gives 4 and is normalized to the identity
  // below.
  const float q2 = orientation.x * orientation.x + orientation.y * orientation.y + orientation.z * orientation.z +
                   orientation.w * orientation.w;
  if (!physics_detail::Finite(center) || !physics_detail::Finite(halfExtents) || halfExtents.x < 0 ||
      halfExtents.y < 0 || halfExtents.z < 0 || !std::isfinite(q2) || q2 < 1e-12f) {
    physics_detail::WarnBadQuery(w, "OverlapBox");
    return {};
  }
  if (w.pending) w.Flush();
  // Each half extent is raised to a small minimum on its own, so a flat box such as (1, 0, 1)
  // keeps a little thickness.
  btBoxShape box(ToBt(Vec3::Max(halfExtents, Vec3(1e-5f, 1e-5f, 1e-5f))));
  std::vector<Collider*> out;
  for (ColliderRec* c : physics_detail::Overlap(w, box, ToBt(center, orientation.normalized()),
                                                physics_detail::MakeFilter(w, mask, triggers)))
    out.push_back(c->comp);
  return out;
}

}  // namespace kp
