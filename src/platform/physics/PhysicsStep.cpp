// The physics step: transforms in, Bullet, transforms out, joint breaks,
// contacts and their callbacks; and the interpolation of drawn poses.

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsDebugDraw.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Scene.h"

namespace kp {

namespace physics_detail {

namespace {

int Depth(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
  return d;
}

btTransform Lerp(const btTransform& a, const btTransform& b, btScalar t) {
  btTransform out;
  out.setOrigin(a.getOrigin().lerp(b.getOrigin(), t));
  out.setRotation(a.getRotation().slerp(b.getRotation(), t));
  return out;
}

}  // namespace

void WorldImpl::SyncIn() {
  for (auto& bp : bodies) {
    if (!bp || !bp->inWorld) continue;
    BodyRec& b = *bp;
    ApplyBodyProperties(b);
    if (!b.inWorld) continue;
    Transform* t = b.transform;
    bool moved = false;
    if (t->hasChanged) {
      // Written by code, a tween or an animation since the last step.
      SetBodyObjectPose(b, WorldPose(*t), !b.kinematic);
      moved = true;
      t->hasChanged = false;
    }
    if (b.hasMoveTarget) {
      SetBodyObjectPose(b, b.moveTarget, false);
      b.hasMoveTarget = false;
      b.poseFromApi = true;
      moved = true;
    }
    // Colliders on child objects whose place on the body changed.
    for (ColliderRec* c : b.solids) {
      Transform* ct = c->transform;
      if (ct == t || !ct->hasChanged) continue;
      btTransform local = WorldPose(*t).inverse() * ColliderWorldFrame(*c);
      ct->hasChanged = false;
      if (!(local == c->local)) {
        Rebuild(b);
        break;
      }
    }
    if (moved || b.body->isActive()) PlaceTriggers(b);
    b.preStepVelocity = b.body->getLinearVelocity();
    b.prevPose = b.body->getWorldTransform();
  }
  for (auto& cp : colliders) {
    if (!cp || !cp->object) continue;
    ColliderRec& c = *cp;
    Transform* t = c.transform;
    if (!t->hasChanged) continue;
    t->hasChanged = false;
    if (c.body) {
      // A trigger that moves with its body: only its place on the body can change.
      const Transform* bt = c.body->transform;
      if (t != bt) c.local = WorldPose(*bt).inverse() * ColliderWorldFrame(c);
      continue;
    }
    // Flagged on any write to it or an ancestor, also one that moved nothing.
    const btTransform frame = ColliderWorldFrame(c);
    if (frame == c.object->getWorldTransform()) continue;
    c.object->setWorldTransform(frame);
    world->updateSingleAabb(c.object.get());
  }
}

// Writes an object pose to a transform. The change flag is ours to clear: set
// at the next sync, it means that code, a tween or an animation wrote the
// transform (or an ancestor) since.
void WorldImpl::WriteBodyPose(BodyRec& b, const btTransform& objectPose) {
  Transform* t = b.transform;
  const Vec3 p = FromBt(objectPose.getOrigin());
  const Quat q = FromBt(objectPose.getRotation());
  Transform* parent = t->parent();
  bool unit = t->localScale() == Vec3::one;
  if (!parent) {
    t->SetLocalPositionAndRotation(p, q);
  } else {
    // Placed from the parent's world pose when no scale is in the way: the
    // parent is often a body written just before, whose pose we know.
    BodyRec* pb = b.parentBody;
    bool known = false;
    Vec3 pp;
    Quat pr;
    if (pb && pb->writtenThisStep) {
      known = pb->writtenUnitScale;
      pp = pb->writtenPos;
      pr = pb->writtenRot;
    } else if (parent->lossyScale() == Vec3::one) {
      known = true;
      pp = parent->position();
      pr = parent->rotation();
    }
    if (known) {
      const Quat inv = Quat::Inverse(pr);
      // A parent written earlier in this pass flagged everything below it, and
      // only bodies outside this one's subtree have been written (and cleared) since.
      if (pb && pb->writtenInPass == writePass)
        t->SetLocalPositionAndRotationInChangedTree(inv * (p - pp), inv * q);
      else
        t->SetLocalPositionAndRotation(inv * (p - pp), inv * q);
    } else {
      t->SetPositionAndRotation(p, q);
      unit = false;
    }
    unit = unit && known;
  }
  t->hasChanged = false;
  b.writtenThisStep = true;
  b.writtenInPass = writePass;
  b.writtenUnitScale = unit;
  b.writtenPos = p;
  b.writtenRot = q;
}

const std::vector<BodyRec*>& WorldImpl::BodiesParentsFirst() {
  const uint64_t hierarchy = Transform::hierarchyVersion();
  if (!bodyOrderStale && hierarchy == bodyOrderHierarchy) return bodyOrder;
  // Parents first: writing a parent moves its children's transforms.
  std::vector<std::pair<uint64_t, BodyRec*>> keyed;
  for (auto& bp : bodies) {
    if (!bp) continue;
    const uint64_t depth = static_cast<uint64_t>(Depth(bp->transform));
    keyed.emplace_back((depth << 32) | bp->slot, bp.get());
    auto it = bodyOfTransform.find(bp->transform->parent());
    bp->parentBody = it != bodyOfTransform.end() ? it->second : nullptr;
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  bodyOrder.clear();
  for (auto& [key, b] : keyed) bodyOrder.push_back(b);
  bodyOrderStale = false;
  bodyOrderHierarchy = hierarchy;
  return bodyOrder;
}

void WorldImpl::WriteInOrder(const std::vector<BodyRec*>& ordered, bool interpolate, btScalar alpha) {
  ++writePass;
  for (BodyRec* b : ordered) {
    const bool smooth = interpolate && !b->kinematic && b->comp->interpolation == RigidbodyInterpolation::Interpolate;
    if (interpolate && !smooth && !b->transform->hasChanged) continue;
    const btTransform pose = smooth ? Lerp(b->prevPose, b->body->getWorldTransform(), alpha) : b->body->getWorldTransform();
    WriteBodyPose(*b, pose * b->comOffsetInverse);
  }
}

void WorldImpl::WriteBack() {
  const std::vector<BodyRec*>& order = BodiesParentsFirst();
  std::vector<BodyRec*>& writes = scratchWrites;
  writes.clear();
  for (BodyRec* b : order) {
    if (!b->inWorld) continue;
    b->writtenThisStep = false;
    bool write = b->kinematic ? b->poseFromApi : (b->body->isActive() || b->poseFromApi);
    if (write) writes.push_back(b);
  }
  if (writes.empty()) return;
  WriteInOrder(writes, false, 0);
  for (BodyRec* b : writes) {
    b->poseFromApi = false;
    if (!b->kinematic) {
      // Angular speed limit of the body.
      const float maxW = b->comp->maxAngularVelocity;
      const btVector3 w = b->body->getAngularVelocity();
      if (std::isfinite(maxW) && maxW >= 0 && w.length2() > maxW * maxW) b->body->setAngularVelocity(w * (maxW / w.length()));
    }
    PlaceTriggers(*b);
  }
  // Bodies below written ones that were not written themselves (asleep, or
  // kinematic) were carried along by their parents' writes: put them back.
  writes.clear();
  for (BodyRec* b : order)
    if (b->inWorld && !b->writtenThisStep && b->transform->hasChanged) writes.push_back(b);
  WriteInOrder(writes, false, 0);
}

void WorldImpl::CheckBreaks() {
  for (auto& jp : joints) {
    if (!jp || !jp->constraint || !jp->breakable || jp->constraint->isEnabled()) continue;
    Joint& comp = *jp->comp;
    LogDebug("'{}': joint broke", comp.gameObject()->name());
    DropConstraint(*jp);
    comp.scene()->Destroy(&comp);
  }
}

void WorldImpl::GatherContacts() {
  points.clear();
  pairs.clear();
  const float offset = settings.contactOffset;
  const int manifoldCount = dispatcher->getNumManifolds();
  // One pair per manifold first (a manifold joins two colliders), then sorted
  // by key; the pairs of a compound's several manifolds are merged after.
  for (int i = 0; i < manifoldCount; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const uint32_t first = static_cast<uint32_t>(points.size());
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    bool swapped = false;
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > offset) continue;
      if (!a) {
        ColliderRec* c0 = Resolve(o0, pt.m_partId0, pt.m_index0);
        ColliderRec* c1 = Resolve(o1, pt.m_partId1, pt.m_index1);
        if (!c0 || !c1 || c0 == c1) break;
        swapped = c1->id < c0->id;
        a = swapped ? c1 : c0;
        b = swapped ? c0 : c1;
      }
      PointEntry e;
      e.distance = pt.getDistance();
      e.onA = swapped ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
      e.onB = swapped ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
      e.normalOnB = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
      points.push_back(e);
    }
    const uint32_t count = static_cast<uint32_t>(points.size()) - first;
    if (!a || count == 0) {
      points.resize(first);
      continue;
    }
    Pair p;
    p.key = (static_cast<uint64_t>(a->id) << 32) | b->id;
    p.slotA = a->slot;
    p.idA = a->id;
    p.slotB = b->slot;
    p.idB = b->id;
    p.trigger = a->trigger || b->trigger;
    p.first = first;
    p.count = count;
    pairs.push_back(p);
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
    if (x.key != y.key) return x.key < y.key;
    return x.first < y.first;
  });
  size_t out = 0;
  for (size_t i = 0; i < pairs.size();) {
    size_t j = i + 1;
    while (j < pairs.size() && pairs[j].key == pairs[i].key) ++j;
    Pair merged = pairs[i];
    if (j - i > 1) {
      const uint32_t first = static_cast<uint32_t>(points.size());
      for (size_t k = i; k < j; ++k)
        for (uint32_t q = 0; q < pairs[k].count; ++q) points.push_back(points[pairs[k].first + q]);
      merged.first = first;
      merged.count = static_cast<uint32_t>(points.size()) - first;
    }
    // Deepest first.
    std::sort(points.begin() + merged.first, points.begin() + merged.first + merged.count,
              [](const PointEntry& x, const PointEntry& y) { return x.distance < y.distance; });
    pairs[out++] = merged;
    i = j;
  }
  pairs.resize(out);
}

namespace {

using Phase = WorldImpl::Phase;

// Calls `f` on each component of `object` alive when the call begins, while
// `go()` holds; copes with callbacks that add, remove or destroy components,
// the object or the colliders of the contact.
template <class Go, class F>
void ForEachComponent(SceneObject* object, const std::shared_ptr<LifeToken>& life, std::vector<Component*>& scratch,
                      Go&& go, F&& f) {
  if (!object || !life || !life->alive || !go()) return;
  const size_t start = scratch.size();
  for (auto& c : object->components()) scratch.push_back(c.get());
  const size_t end = scratch.size();
  const auto* data = object->components().data();
  const size_t size = object->components().size();
  for (size_t i = start; i < end; ++i) {
    if (!life->alive || !go()) break;
    Component* c = scratch[i];
    const auto& now = object->components();
    if (now.data() != data || now.size() != size) {
      auto it = std::find_if(now.begin(), now.end(), [&](auto& p) { return p.get() == c; });
      if (it == now.end()) continue;
    }
    if (!c->IsAlive()) continue;
    f(c);
  }
  scratch.resize(start);
}

}  // namespace

void WorldImpl::Dispatch() {
  // The pairs of this step against those of the last, both sorted by key.
  auto& events = scratchEvents;
  events.clear();
  size_t i = 0, k = 0;
  while (i < pairs.size() || k < previousPairs.size()) {
    if (k >= previousPairs.size() || (i < pairs.size() && pairs[i].key < previousPairs[k].key)) {
      events.push_back({Phase::Enter, &pairs[i++]});
    } else if (i >= pairs.size() || previousPairs[k].key < pairs[i].key) {
      events.push_back({Phase::Exit, &previousPairs[k++]});
    } else {
      events.push_back({Phase::Stay, &pairs[i++]});
      ++k;
    }
  }

  auto velocityOf = [](const ColliderRec& c) -> btVector3 {
    if (!c.body || !c.body->inWorld) return btVector3(0, 0, 0);
    return c.body->kinematic ? c.body->body->getLinearVelocity() : c.body->preStepVelocity;
  };

  // One side of an event: `self` receives, `other` is reported.
  auto send = [&](const ContactEvent& e, uint32_t selfSlot, uint32_t selfId, uint32_t otherSlot, uint32_t otherId,
                  bool selfIsA) {
    ColliderRec* self = LiveCollider(selfSlot, selfId);
    ColliderRec* other = LiveCollider(otherSlot, otherId);
    if (!self || !other) return;
    // Both receivers and their life tokens first: callbacks may destroy them.
    SceneObject* objects[2] = {self->comp->gameObject(), nullptr};
    if (self->body && self->body->comp->gameObject() != objects[0]) objects[1] = self->body->comp->gameObject();
    const std::shared_ptr<LifeToken> lives[2] = {objects[0]->lifeToken(),
                                                 objects[1] ? objects[1]->lifeToken() : nullptr};
    Collider* otherCollider = other->comp;
    auto go = [&] { return LiveCollider(otherSlot, otherId) != nullptr; };
    if (e.pair->trigger) {
      for (int k = 0; k < 2; ++k)
        ForEachComponent(objects[k], lives[k], scratchComponents, go, [&](Component* c) {
          switch (e.phase) {
            case Phase::Enter: c->OnTriggerEnter(otherCollider); break;
            case Phase::Stay: c->OnTriggerStay(otherCollider); break;
            case Phase::Exit: c->OnTriggerExit(otherCollider); break;
          }
        });
      return;
    }
    Collision& col = scratch;
    col.collider = otherCollider;
    col.gameObject = otherCollider->gameObject();
    col.rigidbody = other->body ? other->body->comp : nullptr;
    col.relativeVelocity = FromBt(velocityOf(*self) - velocityOf(*other));
    col.contacts.clear();
    if (e.phase != Phase::Exit) {
      for (uint32_t p = e.pair->first; p < e.pair->first + e.pair->count; ++p) {
        const PointEntry& pt = points[p];
        ContactPoint cp;
        cp.point = FromBt(selfIsA ? pt.onB : pt.onA);
        cp.normal = FromBt(selfIsA ? pt.normalOnB : -pt.normalOnB);
        cp.separation = pt.distance;
        cp.thisCollider = self->comp;
        cp.otherCollider = otherCollider;
        col.contacts.push_back(cp);
      }
    }
    for (int k = 0; k < 2; ++k)
      ForEachComponent(objects[k], lives[k], scratchComponents, go, [&](Component* c) {
        switch (e.phase) {
          case Phase::Enter: c->OnCollisionEnter(col); break;
          case Phase::Stay: c->OnCollisionStay(col); break;
          case Phase::Exit: c->OnCollisionExit(col); break;
        }
      });
  };

  for (const ContactEvent& e : events) {
    const Pair& p = *e.pair;
    // Pairs whose collider left the world end without an exit.
    if (!LiveCollider(p.slotA, p.idA) || !LiveCollider(p.slotB, p.idB)) continue;
    send(e, p.slotA, p.idA, p.slotB, p.idB, true);
    send(e, p.slotB, p.idB, p.slotA, p.idA, false);
  }
  std::swap(previousPairs, pairs);
}

void WorldImpl::Interpolate() {
  const Clock& clock = engine->time();
  const float step = clock.fixedDeltaTime();
  if (step <= 0) return;
  bool any = false;
  for (auto& bp : bodies)
    if (bp && bp->inWorld && !bp->kinematic && bp->comp->interpolation == RigidbodyInterpolation::Interpolate) {
      any = true;
      break;
    }
  if (!any) return;
  const btScalar alpha = static_cast<btScalar>(std::clamp((clock.time() - clock.fixedTime()) / step, 0.0, 1.0));
  std::vector<BodyRec*>& writes = scratchWrites;
  writes.clear();
  for (BodyRec* b : BodiesParentsFirst()) {
    if (!b->inWorld) continue;
    b->writtenThisStep = false;
    // A transform written since the step belongs to whoever wrote it.
    if (!b->transform->hasChanged) writes.push_back(b);
  }
  WriteInOrder(writes, true, alpha);
}

namespace {

struct DebugDrawAdapter final : btIDebugDraw {
  explicit DebugDrawAdapter(PhysicsDebugDraw& d) : draw(d) {}
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    draw.DrawLine(FromBt(from), FromBt(to), Color(color.x(), color.y(), color.z()));
  }
  void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int, const btVector3& color) override {
    drawLine(point, point + normal * 0.1f, color);
  }
  void reportErrorWarning(const char* text) override { LogWarning("physics debug draw: {}", text); }
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { debugMode = mode; }
  int getDebugMode() const override { return debugMode; }
  PhysicsDebugDraw& draw;
  int debugMode = DBG_DrawWireframe | DBG_DrawContactPoints | DBG_DrawConstraints | DBG_DrawConstraintLimits;
};

}  // namespace

}  // namespace physics_detail

using physics_detail::WorldImpl;

void PhysicsWorld::Step(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return;
  WorldImpl& w = *impl_;
  w.lastStep = seconds;
  w.Flush();
  w.SyncIn();
  w.world->stepSimulation(seconds, 1, seconds);
  w.WriteBack();
  w.CheckBreaks();
  w.GatherContacts();
  w.Dispatch();
}

void PhysicsWorld::SyncTransforms() {
  impl_->Flush();
  impl_->SyncIn();
}

void PhysicsWorld::OnRender() { impl_->Interpolate(); }

void PhysicsWorld::DebugDraw(PhysicsDebugDraw& draw) const {
  WorldImpl& w = *impl_;
  if (w.pending) w.Flush();
  physics_detail::DebugDrawAdapter adapter(draw);
  w.world->setDebugDrawer(&adapter);
  w.world->debugDrawWorld();
  w.world->setDebugDrawer(nullptr);
}

}  // namespace kp
