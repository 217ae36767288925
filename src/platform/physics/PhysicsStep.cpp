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

// Writes an object pose to a transform and remembers what the transform then
// reads, so that the next sync can tell our writes from everyone else's.
void WritePose(Transform* t, const btTransform& pose, Vec3& syncedPos, Quat& syncedRot) {
  t->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  syncedPos = t->position();
  syncedRot = t->rotation();
  t->hasChanged = false;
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
    Transform* t = b.comp->transform();
    bool moved = false;
    if (t->hasChanged) {
      Vec3 p = t->position();
      Quat q = t->rotation();
      if (p != b.syncedPos || q != b.syncedRot) {
        // Written by code, a tween or an animation since the last step.
        SetBodyObjectPose(b, ToBt(p, q), !b.kinematic);
        b.syncedPos = p;
        b.syncedRot = q;
        moved = true;
      }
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
      Transform* ct = c->comp->transform();
      if (ct == t || !ct->hasChanged) continue;
      btTransform local = ToBt(t->position(), t->rotation()).inverse() * ColliderWorldFrame(*c->comp, c->builtShape);
      ct->hasChanged = false;
      if (!(local == c->local)) {
        Unbuild(b);
        BuildBody(b);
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
    Transform* t = c.comp->transform();
    if (!t->hasChanged) continue;
    t->hasChanged = false;
    if (c.body) {
      // A trigger that moves with its body: only its place on the body can change.
      const Transform* bt = c.body->comp->transform();
      if (t != bt) c.local = ToBt(bt->position(), bt->rotation()).inverse() * ColliderWorldFrame(*c.comp, c.builtShape);
      continue;
    }
    Vec3 p = t->position();
    Quat q = t->rotation();
    if (p == c.syncedPos && q == c.syncedRot) continue;
    c.syncedPos = p;
    c.syncedRot = q;
    c.object->setWorldTransform(ColliderWorldFrame(*c.comp, c.builtShape));
    world->updateSingleAabb(c.object.get());
  }
}

void WorldImpl::WriteBack() {
  auto& list = scratchBodies;
  list.clear();
  for (auto& bp : bodies) {
    if (!bp || !bp->inWorld) continue;
    BodyRec& b = *bp;
    b.writtenThisStep = false;
    bool write = b.kinematic ? b.poseFromApi : (b.body->isActive() || b.poseFromApi);
    if (!write) continue;
    b.depth = Depth(b.comp->transform());
    list.push_back(&b);
  }
  if (list.empty()) return;
  // Parents first: writing a parent moves its children's transforms.
  std::stable_sort(list.begin(), list.end(), [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
  for (BodyRec* b : list) {
    WritePose(b->comp->transform(), ObjectPose(*b), b->syncedPos, b->syncedRot);
    b->writtenThisStep = true;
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
  list.clear();
  for (auto& bp : bodies)
    if (bp && bp->inWorld && !bp->writtenThisStep && bp->comp->transform()->hasChanged) {
      bp->depth = Depth(bp->comp->transform());
      list.push_back(bp.get());
    }
  std::stable_sort(list.begin(), list.end(), [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
  for (BodyRec* b : list) WritePose(b->comp->transform(), ObjectPose(*b), b->syncedPos, b->syncedRot);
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
  for (int i = 0; i < manifoldCount; ++i) {
    const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > offset) continue;
      ColliderRec* c0 = Resolve(o0, pt.m_partId0, pt.m_index0);
      ColliderRec* c1 = Resolve(o1, pt.m_partId1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      PointEntry e;
      e.distance = pt.getDistance();
      if (c0->id < c1->id) {
        e.slotA = c0->slot;
        e.slotB = c1->slot;
        e.key = (static_cast<uint64_t>(c0->id) << 32) | c1->id;
        e.onA = pt.getPositionWorldOnA();
        e.onB = pt.getPositionWorldOnB();
        e.normalOnB = pt.m_normalWorldOnB;
      } else {
        e.slotA = c1->slot;
        e.slotB = c0->slot;
        e.key = (static_cast<uint64_t>(c1->id) << 32) | c0->id;
        e.onA = pt.getPositionWorldOnB();
        e.onB = pt.getPositionWorldOnA();
        e.normalOnB = -pt.m_normalWorldOnB;
      }
      points.push_back(e);
    }
  }
  std::sort(points.begin(), points.end(), [](const PointEntry& a, const PointEntry& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.distance < b.distance;
  });
  for (size_t i = 0; i < points.size();) {
    size_t j = i;
    while (j < points.size() && points[j].key == points[i].key) ++j;
    const ColliderRec* a = colliders[points[i].slotA].get();
    const ColliderRec* b = colliders[points[i].slotB].get();
    Pair p;
    p.key = points[i].key;
    p.slotA = a->slot;
    p.idA = a->id;
    p.slotB = b->slot;
    p.idB = b->id;
    p.trigger = a->trigger || b->trigger;
    p.first = static_cast<uint32_t>(i);
    p.count = static_cast<uint32_t>(j - i);
    pairs.push_back(p);
    i = j;
  }
}

namespace {

using Phase = WorldImpl::Phase;

// Calls `f` on each component of `object` alive when the call begins; copes
// with callbacks that add, remove or destroy components or the object.
template <class F>
void ForEachComponent(SceneObject* object, std::vector<Component*>& scratch, F&& f) {
  if (!object || !object->IsAlive()) return;
  const std::shared_ptr<LifeToken> life = object->lifeToken();
  const size_t start = scratch.size();
  for (auto& c : object->components()) scratch.push_back(c.get());
  const size_t end = scratch.size();
  const auto* data = object->components().data();
  const size_t size = object->components().size();
  for (size_t i = start; i < end; ++i) {
    if (!life->alive) break;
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
    SceneObject* objects[2] = {self->comp->gameObject(), nullptr};
    if (self->body && self->body->comp->gameObject() != objects[0]) objects[1] = self->body->comp->gameObject();
    Collider* otherCollider = other->comp;
    if (e.pair->trigger) {
      for (SceneObject* o : objects)
        ForEachComponent(o, scratchComponents, [&](Component* c) {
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
    for (SceneObject* o : objects)
      ForEachComponent(o, scratchComponents, [&](Component* c) {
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
  auto& list = scratchBodies;
  list.clear();
  for (auto& bp : bodies) {
    if (!bp || !bp->inWorld) continue;
    Transform* t = bp->comp->transform();
    // A transform written since the step belongs to whoever wrote it.
    bool user = t->hasChanged && (t->position() != bp->syncedPos || t->rotation() != bp->syncedRot);
    if (user) continue;
    bp->depth = Depth(t);
    list.push_back(bp.get());
  }
  std::stable_sort(list.begin(), list.end(), [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
  for (BodyRec* b : list) {
    const bool smooth = !b->kinematic && b->comp->interpolation == RigidbodyInterpolation::Interpolate;
    Transform* t = b->comp->transform();
    if (!smooth && !t->hasChanged) continue;
    const btTransform pose = smooth ? Lerp(b->prevPose, b->body->getWorldTransform(), alpha) : b->body->getWorldTransform();
    WritePose(t, pose * b->comOffset.inverse(), b->syncedPos, b->syncedRot);
  }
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
