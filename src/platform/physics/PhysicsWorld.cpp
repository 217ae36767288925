/*
 * Keeps a Bullet dynamics world matched to the engine's Rigidbody, Collider and Joint components.
 * Each registered component gets a record in a slot vector; adding one only creates the record and
 * sets `pending`, and Flush later does the Bullet work. There, solid colliders below a body become
 * part of that body's shape, while triggers and colliders without a body get a collision object of
 * their own. Field changes on a built body go through ApplyBodyProperties, which SyncIn calls for
 * each step. ObjectRefs, reached through Bullet's user pointers, carry layers and ownership to the
 * pair filter and to Resolve. Bullet holds raw pointers into the records, so an object must leave
 * the world before its record or shape is freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Scene.h"

namespace kp {

namespace physics_detail {

namespace {

// Works from the refs alone. A trigger needs no dynamic partner, so a kinematic body still meets a
// static trigger. For a compound body the masks are unions over its solids, so a pair may pass
// here because of one child only; ChildShapesCollide then decides child by child.
bool PairAllowed(const ObjectRef& a, const ObjectRef& b) {
  if (a.body && a.body == b.body) return false;       // a body and its own triggers
  if (!a.body && !b.body) return false;               // two static colliders
  if (!a.trigger && !b.trigger && !a.dynamic && !b.dynamic) return false;  // solids need a dynamic side
  return (a.layers & b.collidesWith) != 0;
}

// With this callback set, Bullet no longer compares its own group and mask, which is why objects
// are added with plain 1 and -1. An object without a ref pairs with nothing.
struct PairFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    auto* a = o0 ? static_cast<const ObjectRef*>(o0->getUserPointer()) : nullptr;
    auto* b = o1 ? static_cast<const ObjectRef*>(o1->getUserPointer()) : nullptr;
    if (!a || !b) return false;
    return PairAllowed(*a, *b);
  }
};

// Colliders of one compound body may sit on different layers: Bullet asks this
// for each pair of child shapes. Every shape we make points at its collider.
bool ChildShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  // The hook is handed shapes only, so world and matrix are found through the collider records.
  // Returning true leaves the pair to Bullet as usual.
  auto* c0 = static_cast<const ColliderRec*>(s0->getUserPointer());
  auto* c1 = static_cast<const ColliderRec*>(s1->getUserPointer());
  if (!c0 || !c1 || c0->world != c1->world) return true;
  return c0->world->matrix.Collides(c0->layer, c1->layer);
}

// Reuses the slot freed last, or appends an empty one: with three slots and free = {1} it returns
// 1, and with nothing free it grows to four and returns 3. The slot is null until the caller
// stores a record in it. Growth moves the unique_ptrs but not the records, so raw pointers to
// records stay valid.
template <class T>
uint32_t TakeSlot(std::vector<std::unique_ptr<T>>& slots, std::vector<uint32_t>& free) {
  if (!free.empty()) {
    uint32_t s = free.back();
    free.pop_back();
    return s;
  }
  slots.emplace_back();
  return static_cast<uint32_t>(slots.size() - 1);
}

// The floor keeps the total in BuildBody above zero, so solids without volume share the mass
// equally instead of dividing 0 by 0.
float ShapeVolume(const ColliderRec& c) { return std::max(c.volume, 1e-9f); }

}  // namespace

btTransform WorldFrame(const Transform& t, Vec3 local) {
  Vec3 point;
  Quat rotation;
  t.TransformPointAndRotation(local, point, rotation);
  return ToBt(point, rotation);
}

// For a root the local pose is the world pose. Otherwise the parent maps the local position, and
// the local rotation is applied on the right of the parent's rotation.
btTransform WorldPose(const Transform& t) {
  const Transform* parent = t.parent();
  if (!parent) return ToBt(t.localPosition(), t.localRotation());
  Vec3 point;
  Quat rotation;
  parent->TransformPointAndRotation(t.localPosition(), point, rotation);
  return ToBt(point, rotation * t.localRotation());
}

// Uses the centre from the last shape build, so BuildColliderShape has to run before the collider
// is placed.
btTransform ColliderWorldFrame(const ColliderRec& c) { return WorldFrame(*c.transform, c.builtShape.center); }

WorldImpl::WorldImpl(PhysicsWorld& owner_, Engine& engine_, const PhysicsSettings& settings_)
    : owner(&owner_), engine(&engine_), settings(settings_) {
  std::vector<std::string> errors;
  matrix = BuildLayerCollisionMatrix(engine->layers(), settings.ignoredLayerPairs, errors);
  for (const std::string& e : errors) LogWarning("physics settings: {}", e);
  // Bad values are replaced in this world's own copy of the settings; the caller's asset is left
  // as it is.
  if (!std::isfinite(settings.contactOffset) || settings.contactOffset < 0) {
    LogWarning("physics settings: contactOffset {} must be >= 0; using 0.01", settings.contactOffset);
    settings.contactOffset = 0.01f;
  }
  if (settings.solverIterations < 1) {
    LogWarning("physics settings: solverIterations {} must be >= 1; using 10", settings.solverIterations);
    settings.solverIterations = 10;
  }

  config = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  filter = std::make_unique<PairFilter>();
  world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  // Installed while the world is still empty, so no pair is formed without passing the filter.
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(filter.get());
  world->setGravity(ToBt(settings.gravity));
  world->getSolverInfo().m_numIterations = settings.solverIterations;
  // Sleeping and static objects keep their boxes; we update the ones we move.
  world->setForceUpdateAllAabbs(false);
  // Process-wide hooks of Bullet; the function itself holds no state.
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
}

// Constraints go first because they refer to bodies, then the collision objects and bodies. Each
// component's record pointer is cleared too, since a component may outlive the world and would
// otherwise keep a pointer to a freed record.
WorldImpl::~WorldImpl() {
  for (auto& j : joints)
    if (j) {
      DropConstraint(*j);
      Access::Rec(*j->comp) = nullptr;
    }
  for (auto& c : colliders)
    if (c) {
      if (c->object) world->removeCollisionObject(c->object.get());
      Access::Rec(*c->comp) = nullptr;
    }
  for (auto& b : bodies)
    if (b) {
      if (b->inWorld) world->removeRigidBody(b->body.get());
      Access::Rec(*b->comp) = nullptr;
    }
  // Records own the shapes and objects Bullet was pointing at, so they are freed only after
  // everything has left the world.
  joints.clear();
  colliders.clear();
  bodies.clear();
}

// --- Registration. ---

void WorldImpl::AddBody(Rigidbody& rb) {
  // The record pointer on the component doubles as the "registered" mark. Adding twice does
  // nothing, and a component already held by another world stays with that one.
  if (Access::Rec(rb)) return;
  uint32_t slot = TakeSlot(bodies, freeBodySlots);
  auto rec = std::make_unique<BodyRec>();
  rec->world = this;
  rec->comp = &rb;
  rec->transform = rb.transform();
  rec->slot = slot;
  rec->id = nextId++;
  rec->ref.body = rec.get();
  Access::Rec(rb) = rec.get();
  bodyOfTransform[rb.transform()] = rec.get();
  bodies[slot] = std::move(rec);
  bodyOrderStale = true;
  // Colliders below this object now belong to it when it is their nearest body.
  for (Collider* c : rb.gameObject()->GetComponentsInChildren<Collider>(true)) {
    // Needs the record pointer set above, because NearestBody finds bodies through it. A collider
    // homed to a body higher up, or to none, is released and picks this body in the next Flush;
    // one with a closer body of its own is left alone.
    ColliderRec* cr = Access::Rec(*c);
    if (cr && cr->homed && cr->body != bodies[slot].get() && NearestBody(c->transform()) == bodies[slot].get())
      Unhome(*cr);
  }
  pending = true;
}

// Ends with the record destroyed, so `b` must not be used after the call. The colliders below it
// stay registered and are only unhomed: the homing pass of Flush gives them to a body further up,
// or makes them static.
void WorldImpl::RemoveBody(BodyRec& b) {
  // Joints first: no constraint may outlive a body it holds.
  std::vector<JointRec*> held = b.joints;
  for (JointRec* j : held) {
    DropConstraint(*j);
    // The joint records live on after the body and must not keep pointing at it.
    if (j->a == &b) j->a = nullptr;
    if (j->b == &b) j->b = nullptr;
  }
  b.joints.clear();
  if (b.inWorld) world->removeRigidBody(b.body.get());
  // Cleared before the solids are unhomed: Unhome calls Unbuild, which would otherwise remove the
  // same body from the world again.
  b.inWorld = false;
  // A copy, because Unhome erases from `solids` and `triggers` during the loop.
  std::vector<ColliderRec*> attached = b.solids;
  attached.insert(attached.end(), b.triggers.begin(), b.triggers.end());
  for (ColliderRec* c : attached) Unhome(*c);
  Access::Rec(*b.comp) = nullptr;
  // Erased only if the entry is still this body's; another Rigidbody registered on the same
  // transform would have replaced it.
  if (auto it = bodyOfTransform.find(b.comp->transform()); it != bodyOfTransform.end() && it->second == &b)
    bodyOfTransform.erase(it);
  // Read out first, as the reset below destroys `b`.
  uint32_t slot = b.slot;
  bodies[slot].reset();
  freeBodySlots.push_back(slot);
  bodyOrderStale = true;
  pending = true;
}

void WorldImpl::AddCollider(Collider& c) {
  if (Access::Rec(c)) return;
  uint32_t slot = TakeSlot(colliders, freeColliderSlots);
  auto rec = std::make_unique<ColliderRec>();
  rec->world = this;
  rec->comp = &c;
  rec->transform = c.transform();
  rec->slot = slot;
  rec->id = nextId++;
  // Zero means not numbered yet. The number stays on the component when its record goes, so a
  // collider that is disabled and enabled again returns to its old place among the body's solids.
  if (Access::Order(c) == 0) Access::Order(c) = nextColliderOrder++;
  Access::Rec(c) = rec.get();
  colliders[slot] = std::move(rec);
  pending = true;
}

// Unhome has to come first: it takes the object, or the whole body, out of the world while the
// shape owned by this record still exists.
void WorldImpl::RemoveCollider(ColliderRec& c) {
  Unhome(c);
  Access::Rec(*c.comp) = nullptr;
  uint32_t slot = c.slot;
  colliders[slot].reset();
  freeColliderSlots.push_back(slot);
  pending = true;
}

void WorldImpl::AddJoint(Joint& j) {
  if (Access::Rec(j)) return;
  uint32_t slot = TakeSlot(joints, freeJointSlots);
  auto rec = std::make_unique<JointRec>();
  rec->world = this;
  rec->comp = &j;
  rec->slot = slot;
  Access::Rec(j) = rec.get();
  joints[slot] = std::move(rec);
  pending = true;
}

void WorldImpl::RemoveJoint(JointRec& j) {
  DropConstraint(j);
  RemoveJointFromBodies(j);
  Access::Rec(*j.comp) = nullptr;
  uint32_t slot = j.slot;
  joints[slot].reset();
  freeJointSlots.push_back(slot);
}

// --- Structure. ---

BodyRec* WorldImpl::NearestBody(const Transform* from) const {
  // Starts at the object itself, so a body there wins over one on an ancestor. A Rigidbody without
  // a record in this world is passed over and the search goes on upwards; null means the collider
  // stands alone.
  for (const Transform* t = from; t; t = t->parent()) {
    for (auto& comp : t->gameObject()->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (!rb) continue;
      BodyRec* rec = Access::Rec(*rb);
      if (rec && rec->world == this) return rec;
    }
  }
  return nullptr;
}

// Solids on layers 0 and 3 give layers 0b1001, and the masks are joined the same way. A body
// without solids ends up with zero masks, so the filter lets none of its pairs through. `collider`
// stays null, which tells Resolve to look among the solids.
void WorldImpl::RefreshBodyRef(BodyRec& b) {
  b.ref.body = &b;
  b.ref.collider = nullptr;
  b.ref.layers = 0;
  b.ref.collidesWith = 0;
  for (ColliderRec* c : b.solids) {
    b.ref.layers |= 1u << c->layer;
    b.ref.collidesWith |= matrix.CollisionMask(c->layer);
  }
  b.ref.dynamic = !b.kinematic;
  b.ref.trigger = false;
}

// `dynamic` can stay false: this ref serves triggers, for which the filter does not ask, and
// solids without a body, which are static.
void WorldImpl::RefreshColliderRef(ColliderRec& c) {
  c.ref.body = c.body;
  c.ref.collider = &c;
  c.ref.layers = 1u << c.layer;
  c.ref.collidesWith = matrix.CollisionMask(c.layer);
  c.ref.dynamic = false;
  c.ref.trigger = c.trigger;
}

// Three outcomes: a solid below a body joins its solids and waits for BuildBody; a trigger below a
// body gets its own kinematic object that follows the body; a collider without a body gets a
// static object placed from its transform.
void WorldImpl::HomeCollider(ColliderRec& c) {
  Collider& comp = *c.comp;
  Transform* t = comp.transform();
  // Flush compares these copies with the component later to notice a change of layer, trigger flag
  // or parent.
  c.layer = comp.gameObject()->layer();
  c.trigger = comp.isTrigger;
  c.parent = t->parent();
  BodyRec* b = NearestBody(t);
  BuildColliderShape(c, b && !b->comp->isKinematic && !c.trigger);
  c.body = b;
  c.homed = true;
  if (b && !c.trigger) {
    // Kept sorted by order number, whatever order the colliders are homed in: 3 goes between 1 and
    // 4. The front solid supplies the body's friction and bounciness, and compound child indices
    // follow this list, so the order should not vary.
    auto& s = b->solids;
    auto at = std::find_if(s.begin(), s.end(),
                           [&](ColliderRec* o) { return Access::Order(*o->comp) > Access::Order(comp); });
    s.insert(at, &c);
    Unbuild(*b);
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(c.shape.get());
  int flags = b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  // Contacts are still generated, so GatherContacts sees them, but the solver does not push on
  // them.
  if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setFriction(comp.friction);
  object->setRestitution(comp.bounciness);
  // Triggers are always awake so that they see sleeping bodies moving in or a
  // moved trigger reaching them; static solids sleep so that resting bodies cost nothing.
  object->forceActivationState(c.trigger || b ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  c.object = std::move(object);
  RefreshColliderRef(c);
  c.object->setUserPointer(&c.ref);
  if (b) {
    b->triggers.push_back(&c);
    // The offset is taken between two transforms read together, then applied to the simulated
    // pose. A drawn, interpolated body can be away from its simulated pose, and mixing the two
    // would fix that gap into `local`.
    btTransform objectPose = b->inWorld ? ObjectPose(*b) : WorldPose(*b->transform);
    btTransform bodyObject = WorldPose(*b->transform);
    c.local = bodyObject.inverse() * ColliderWorldFrame(c);
    c.object->setWorldTransform(objectPose * c.local);
  } else {
    c.object->setWorldTransform(ColliderWorldFrame(c));
    // The object was just placed from this transform, so SyncIn has nothing left to do for it.
    t->hasChanged = false;
  }
  world->addCollisionObject(c.object.get(), 1, -1);
}

// Undoes HomeCollider. An own object is simply removed, whereas a solid is part of its body's
// shape and mass, so the body has to be rebuilt without it. The collider stays registered and is
// homed again by Flush.
void WorldImpl::Unhome(ColliderRec& c) {
  if (!c.homed) return;
  BodyRec* b = c.body;
  if (c.object) {
    world->removeCollisionObject(c.object.get());
    c.object.reset();
    if (b) b->triggers.erase(std::remove(b->triggers.begin(), b->triggers.end(), &c), b->triggers.end());
  } else if (b) {
    b->solids.erase(std::remove(b->solids.begin(), b->solids.end(), &c), b->solids.end());
    Unbuild(*b);
  }
  c.body = nullptr;
  c.homed = false;
  pending = true;
}

// Takes the body out of the world and marks it for BuildBody. The btRigidBody itself is kept, so a
// rebuilt dynamic body continues with its pose and velocity. Constraints are dropped before the
// body they refer to.
void WorldImpl::Unbuild(BodyRec& b) {
  b.dirty = true;
  pending = true;
  if (!b.inWorld) return;
  for (JointRec* j : b.joints) DropConstraint(*j);
  world->removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Expects the body to be out of the world, and ends by adding it. Bullet takes a body's origin as
// its centre of mass, so the Bullet pose is the object's pose times `comOffset`; everything that
// crosses between the two has to convert.
void WorldImpl::BuildBody(BodyRec& b) {
  Rigidbody& rb = *b.comp;
  Transform* t = rb.transform();
  const btTransform fromTransform = WorldPose(*t);
  // A body built before keeps its simulated pose (a transform written since
  // still wins at the sync); a new one starts where its transform is.
  const btTransform objectPose = b.body ? ObjectPose(b) : fromTransform;
  if (!b.body) t->hasChanged = false;

  if (!std::isfinite(rb.mass) || rb.mass <= 0) {
    if (!b.warnedMass)
      LogWarning("'{}': Rigidbody mass {} must be > 0; using {}", rb.gameObject()->name(), rb.mass, b.mass);
    b.warnedMass = true;
  } else {
    b.mass = rb.mass;
  }
  b.kinematic = rb.isKinematic;

  for (ColliderRec* c : b.solids) {
    // Rebuilt when a reshape cleared `built`, or when a triangle mesh has the wrong form for the
    // body: a hull for a dynamic one, the mesh itself for a kinematic one.
    if (c->builtAsHull != (!b.kinematic && c->builtShape.kind == ColliderShapeKind::TriangleMesh) || !c->built)
      BuildColliderShape(*c, !b.kinematic);
    c->local = fromTransform.inverse() * ColliderWorldFrame(*c);
  }

  btCollisionShape* shape = nullptr;
  // Worked out for a mass of 1 and multiplied by `b.mass` where used, so a mass change needs no
  // rebuild. The 0.1 remains only for a body without solids.
  btVector3 inertiaPerMass(0.1f, 0.1f, 0.1f);
  b.compound.reset();
  if (b.solids.size() == 1) {
    ColliderRec* c = b.solids.front();
    shape = c->shape.get();
    // A single solid needs no compound: the body frame is simply the collider's frame.
    b.comOffset = c->local;
    shape->calculateLocalInertia(1.0f, inertiaPerMass);
  } else if (b.solids.empty()) {
    if (!b.emptyShape) b.emptyShape = std::make_unique<btEmptyShape>();
    shape = b.emptyShape.get();
    b.comOffset.setIdentity();
  } else {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    // Each solid's share of the mass follows its volume, and the shares add up to 1: volumes 3 and
    // 1 give 0.75 and 0.25. The inertia computed from them is therefore again per unit mass.
    float totalVolume = 0;
    for (ColliderRec* c : b.solids) totalVolume += ShapeVolume(*c);
    std::vector<btScalar> masses;
    for (ColliderRec* c : b.solids) {
      b.compound->addChildShape(c->local, c->shape.get());
      masses.push_back(ShapeVolume(*c) / totalVolume);
    }
    btTransform principal;
    b.compound->calculatePrincipalAxisTransform(masses.data(), principal, inertiaPerMass);
    const btTransform inv = principal.inverse();
    // Shifts the children so that the compound's origin is the centre of mass. With those shares
    // at x = 0 and x = 2 the centre is at 0.5, and the children move to -0.5 and 1.5 (if the axes
    // need no turn). Bounds are recomputed once, after the last child.
    for (size_t i = 0; i < b.solids.size(); ++i)
      b.compound->updateChildTransform(static_cast<int>(i), inv * b.solids[i]->local, false);
    b.compound->recalculateLocalAabb();
    b.comOffset = principal;
    shape = b.compound.get();
  }
  b.comOffsetInverse = b.comOffset.inverse();
  // Bullet reads an inertia of exactly 0 as an axis that cannot turn; the floor avoids that and
  // also the division by zero in the sleep threshold.
  for (int i = 0; i < 3; ++i) inertiaPerMass[i] = std::max(inertiaPerMass[i], btScalar(1e-6));
  b.localInertia = inertiaPerMass;

  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape, inertiaPerMass * b.mass);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.ref);
  } else {
    b.body->setCollisionShape(shape);
  }
  if (!b.solids.empty()) {
    // Bullet keeps one friction and one restitution per object, so the first solid speaks for the
    // whole body.
    b.body->setFriction(b.solids.front()->comp->friction);
    b.body->setRestitution(b.solids.front()->comp->bounciness);
  }
  const btTransform bodyPose = objectPose * b.comOffset;
  b.body->setWorldTransform(bodyPose);
  // Moved along with the pose because Bullet derives a kinematic body's velocity from the gap
  // between the two. `prevPose` follows too, or Interpolate would blend from an old place.
  b.body->setInterpolationWorldTransform(bodyPose);
  b.prevPose = bodyPose;

  int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b.body->setCollisionFlags(flags);
  if (b.kinematic) {
    // Zero mass is Bullet's way to say infinite: contacts and joints cannot push the body.
    // `b.mass` keeps the real value for when it turns dynamic.
    b.body->setMassProps(0, btVector3(0, 0, 0));
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.body->setMassProps(b.mass, b.localInertia * b.mass);
  }
  b.body->updateInertiaTensor();
  // Must precede addRigidBody, since the filter can read the ref as soon as the broadphase knows
  // the body.
  RefreshBodyRef(b);
  world->addRigidBody(b.body.get(), 1, -1);
  b.inWorld = true;
  b.dirty = false;
  // Properties that depend on the state just set are applied afresh.
  b.drag = b.angularDrag = -1;
  // The cached copies are made to differ from the component so that ApplyBodyProperties sees a
  // change: -1 does this for any drag or threshold of zero or more, and the mode, gravity flag and
  // constraint bits are set to something else than the component's.
  b.sleepThreshold = -1;
  b.ccd = rb.collisionDetectionMode == CollisionDetectionMode::Discrete ? CollisionDetectionMode::Continuous
                                                                         : CollisionDetectionMode::Discrete;
  b.useGravity = !rb.useGravity;
  b.constraints = ~rb.constraints;
  // Set before ApplyBodyProperties, which may still replace ACTIVE_TAG for a body with a sleep
  // threshold of 0.
  if (b.kinematic) b.body->forceActivationState(DISABLE_DEACTIVATION);
  else b.body->forceActivationState(ACTIVE_TAG);
  ApplyBodyProperties(b);
  PlaceTriggers(b);
}

// Does for one body what Flush does for all, so it can run in the middle of SyncIn.
void WorldImpl::Rebuild(BodyRec& b) {
  Unbuild(b);
  BuildBody(b);
  // Its joints come back at once: a step without them would let the body go.
  std::vector<JointRec*> held = b.joints;
  for (JointRec* j : held) MakeJoint(*j);
}

// Compares the component's fields with the copies in the record and passes only differences to
// Bullet, so game code may write the fields at any time. Needs `b.body` to exist. The call through
// Rebuild and BuildBody back into here ends after one round, because BuildBody copies
// `isKinematic` first.
void WorldImpl::ApplyBodyProperties(BodyRec& b) {
  Rigidbody& rb = *b.comp;
  btRigidBody& body = *b.body;
  if (rb.isKinematic != b.kinematic) {
    // A different kind of body: rebuilt, which also refreshes its pairs. A
    // kinematic body's speed was only its last move: a dynamic one starts at rest.
    Rebuild(b);
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    return;
  }
  if (rb.mass != b.mass) {
    if (!std::isfinite(rb.mass) || rb.mass <= 0) {
      if (!b.warnedMass)
        LogWarning("'{}': Rigidbody mass {} must be > 0; keeping {}", rb.gameObject()->name(), rb.mass, b.mass);
      b.warnedMass = true;
    } else {
      b.mass = rb.mass;
      if (!b.kinematic) {
        body.setMassProps(b.mass, b.localInertia * b.mass);
        body.updateInertiaTensor();
        // Bullet stores gravity as a force, so it depends on the mass.
        if (b.useGravity) body.setGravity(world->getGravity());
      }
    }
  }
  // The conversion depends on the step length, so a new step also renews the damping.
  const float step = lastStep;
  if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || step != b.dampingStep) {
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.dampingStep = step;
    // Our drag keeps 1 / (1 + drag * step) of the velocity per step; Bullet keeps (1 - d)^step.
    auto toBullet = [step](float drag) -> btScalar {
      if (!std::isfinite(drag) || drag <= 0) return 0;
      // With drag 2 and a step of 0.02 s, `kept` is 1 / 1.04 = 0.9615 per step. Over the 50 steps
      // of a second that leaves 0.1407, so d = 0.8593, and Bullet's (1 - d)^0.02 gives 0.9615
      // again.
      const double kept = 1.0 / (1.0 + static_cast<double>(drag) * step);
      return static_cast<btScalar>(std::clamp(1.0 - std::pow(kept, 1.0 / step), 0.0, 1.0));
    };
    body.setDamping(toBullet(b.drag), toBullet(b.angularDrag));
  }
  if (rb.useGravity != b.useGravity) {
    b.useGravity = rb.useGravity;
    if (b.useGravity) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(world->getGravity());
    } else {
      // The flag stops Bullet from handing out world gravity again when the body is re-added or
      // gravity changes; the zero removes what it already has.
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
  }
  if (rb.constraints != b.constraints) {
    b.constraints = rb.constraints;
    auto free = [&](RigidbodyConstraints f) -> btScalar { return HasConstraint(b.constraints, f) ? 0 : 1; };
    btVector3 linear(free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                     free(RigidbodyConstraints::FreezePositionZ));
    btVector3 angular(free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                      free(RigidbodyConstraints::FreezeRotationZ));
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    // Factors scale later changes only: stop the frozen motion now.
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
  }
  if (rb.collisionDetectionMode != b.ccd) {
    b.ccd = rb.collisionDetectionMode;
    if (b.ccd == CollisionDetectionMode::Discrete || b.solids.empty()) {
      // A threshold of 0 switches Bullet's sweep off.
      body.setCcdMotionThreshold(0);
      body.setCcdSweptSphereRadius(0);
    } else {
      // Bullet sweeps a sphere once a step's motion exceeds the threshold. The smallest inner
      // radius is used so that the thinnest solid decides: radii 0.5 and 0.2 give a threshold of
      // 0.2 and a sphere of 0.18.
      float inner = std::numeric_limits<float>::max();
      for (ColliderRec* c : b.solids) inner = std::min(inner, c->innerRadius);
      inner = std::max(inner, 1e-3f);
      body.setCcdMotionThreshold(inner);
      body.setCcdSweptSphereRadius(inner * 0.9f);
    }
  }
  if (rb.sleepThreshold != b.sleepThreshold) {
    b.sleepThreshold = rb.sleepThreshold;
    // The threshold is kinetic energy per unit mass, 1/2 v² + 1/2 w·(I/m)w;
    // Bullet wants a speed and a spin, each alone under its limit.
    const float e = (std::isfinite(b.sleepThreshold) && b.sleepThreshold > 0) ? b.sleepThreshold : 0.0f;
    // The largest axis gives the strictest spin limit. For e = 0.005 and inertia 0.1, v is
    // sqrt(0.01) = 0.1 and w is sqrt(0.1), about 0.316.
    const float inertia = std::max(b.localInertia.x(), std::max(b.localInertia.y(), b.localInertia.z()));
    const float v = std::sqrt(2.0f * e);
    const float w = e > 0 ? std::clamp(std::sqrt(2.0f * e / inertia), v, 2.0f) : 0.0f;
    body.setSleepingThresholds(v, w);
    // Zero means the body never sleeps. DISABLE_DEACTIVATION would stick, so a threshold raised
    // later has to put ACTIVE_TAG back. Kinematic bodies keep the state BuildBody gave them.
    if (!b.kinematic) {
      if (v == 0)
        body.forceActivationState(DISABLE_DEACTIVATION);
      else if (body.getActivationState() == DISABLE_DEACTIVATION)
        body.forceActivationState(ACTIVE_TAG);
    }
  }
}

void WorldImpl::Prepare(BodyRec& b) {
  if (pending || b.dirty) Flush();
  if (b.inWorld) ApplyBodyProperties(b);
}

// The reverse of the conversion in SetBodyObjectPose: with a centre of mass 0.5 along x and no
// rotation, a Bullet pose at 3.5 means an object at 3.
btTransform WorldImpl::ObjectPose(const BodyRec& b) const { return b.body->getWorldTransform() * b.comOffsetInverse; }

// With `teleport` the interpolation pose jumps along, so the move carries no speed. Without it
// Bullet turns a kinematic body's move into a velocity over the step, which pushes what it
// touches. The box is updated by hand because the world does not refresh those of sleeping
// objects.
void WorldImpl::SetBodyObjectPose(BodyRec& b, const btTransform& objectPose, bool teleport) {
  const btTransform pose = objectPose * b.comOffset;
  b.body->setWorldTransform(pose);
  if (teleport) b.body->setInterpolationWorldTransform(pose);
  if (!b.kinematic) b.body->activate(true);
  world->updateSingleAabb(b.body.get());
}

// Triggers are separate objects that Bullet does not carry along, so this has to follow each
// change of the body's pose. It uses the simulated pose, not the drawn one.
void WorldImpl::PlaceTriggers(BodyRec& b) {
  if (b.triggers.empty() || !b.inWorld) return;
  const btTransform objectPose = ObjectPose(b);
  for (ColliderRec* c : b.triggers) {
    c->object->setWorldTransform(objectPose * c->local);
    world->updateSingleAabb(c->object.get());
  }
}

// Removes only the Bullet constraint. The record stays, so MakeJoint can create it again in the
// next Flush. `constraintCount` has to follow, as jointCount reports it.
void WorldImpl::DropConstraint(JointRec& j) {
  if (!j.constraint) return;
  world->removeConstraint(j.constraint.get());
  j.constraint.reset();
  --constraintCount;
  pending = true;
}

// Goes by dependence: removals, then colliders find their body, then dirty bodies are built from
// their solids, then joints connect bodies that exist. Removal only empties slots, so the vectors
// keep their size while they are looped over.
void WorldImpl::Flush() {
  // Cleared first, so that whatever the passes below mark stays marked for the next call.
  pending = false;
  // Components destroyed this frame stay attached until the end of the frame;
  // they leave the world now.
  for (auto& j : joints)
    if (j && !j->comp->isActiveAndEnabled()) RemoveJoint(*j);
  for (auto& b : bodies)
    if (b && !b->comp->isActiveAndEnabled()) RemoveBody(*b);
  for (auto& c : colliders)
    if (c && !c->comp->isActiveAndEnabled()) RemoveCollider(*c);

  for (auto& cp : colliders) {
    if (!cp) continue;
    ColliderRec& c = *cp;
    Collider& comp = *c.comp;
    Transform* t = comp.transform();
    if (c.homed) {
      bool rehome = t->parent() != c.parent || comp.isTrigger != c.trigger;
      bool reshape = !(comp.shape() == c.builtShape);
      // The flag is read but not cleared: SyncIn still needs it to place the collider.
      if (!reshape && t->hasChanged) {
        Vec3 s = t->lossyScale();
        reshape = s != c.builtScale;
      }
      if (rehome) {
        Unhome(c);
      } else if (reshape) {
        if (c.object) {
          // A collider with its own object is never a dynamic body's solid, hence false. It can
          // swap its shape in place, while a solid's new shape changes the mass distribution and
          // forces a rebuild of the body.
          BuildColliderShape(c, false);
          c.object->setCollisionShape(c.shape.get());
          world->updateSingleAabb(c.object.get());
          // Cached pair algorithms know the old shape.
          world->refreshBroadphaseProxy(c.object.get());
        } else if (c.body) {
          // Tells BuildBody to make this shape anew; its hull test alone would not notice a
          // changed size.
          c.built = false;
          Unbuild(*c.body);
        }
      }
      int layer = comp.gameObject()->layer();
      if (c.homed && layer != c.layer) {
        c.layer = layer;
        if (c.object) {
          RefreshColliderRef(c);
          // Recreates the proxy, so pairs are filtered again with the new layer. A body out of the
          // world is skipped below because BuildBody refreshes its ref anyway.
          world->refreshBroadphaseProxy(c.object.get());
        } else if (c.body && c.body->inWorld) {
          RefreshBodyRef(*c.body);
          world->refreshBroadphaseProxy(c.body->body.get());
        }
      }
    }
    // Reached by new colliders and by those unhomed just above.
    if (!c.homed) HomeCollider(c);
  }

  for (auto& b : bodies)
    if (b && b->dirty) BuildBody(*b);

  for (auto& jp : joints)
    if (jp) MakeJoint(*jp);
}

// Refs hold copies of the matrix masks, and existing pairs are not filtered again by themselves,
// so both are renewed after the matrix changes.
void WorldImpl::RefreshAllProxies() {
  for (auto& b : bodies)
    if (b && b->inWorld) {
      RefreshBodyRef(*b);
      world->refreshBroadphaseProxy(b->body.get());
    }
  for (auto& c : colliders)
    if (c && c->object) {
      RefreshColliderRef(*c);
      world->refreshBroadphaseProxy(c->object.get());
    }
}

// Slots are reused but ids are not: when slot 3 passes from collider 8 to collider 12, a contact
// pair remembered as (3, 8) gives null. Dispatch relies on this across callbacks that remove
// colliders.
ColliderRec* WorldImpl::LiveCollider(uint32_t slot, uint32_t id) const {
  if (slot >= colliders.size()) return nullptr;
  ColliderRec* c = colliders[slot].get();
  return (c && c->id == id) ? c : nullptr;
}

ColliderRec* WorldImpl::Resolve(const btCollisionObject* object, int partId, int index) const {
  auto* ref = static_cast<const ObjectRef*>(object->getUserPointer());
  if (!ref) return nullptr;
  if (ref->collider) return ref->collider;
  const BodyRec* b = ref->body;
  if (!b || b->solids.empty()) return nullptr;
  // A lone solid is not wrapped in a compound, so the index says nothing about it. With several,
  // child i is `solids[i]`, because BuildBody adds them in that order.
  if (b->solids.size() == 1) return b->solids.front();
  // Child index of the compound; a triangle index (partId >= 0) cannot tell
  // which child it came from, so the first mesh child answers.
  if (partId < 0 && index >= 0 && static_cast<size_t>(index) < b->solids.size()) return b->solids[static_cast<size_t>(index)];
  for (ColliderRec* c : b->solids)
    if (c->builtShape.kind == ColliderShapeKind::TriangleMesh) return c;
  return b->solids.front();
}

}  // namespace physics_detail

using physics_detail::Access;
using physics_detail::WorldImpl;

PhysicsWorld::PhysicsWorld(Engine& engine, const PhysicsSettings& settings)
    : impl_(std::make_unique<WorldImpl>(*this, engine, settings)) {
  // Checked before AddSystem, after which the lookup could find this world itself.
  assert(!Of(engine) && "an engine has one physics world");
  if (Of(engine)) LogWarning("a second physics world was added to the engine; components use the first");
  engine.AddSystem(this);
  // Picks up components enabled before the world existed. The order of objects does not matter for
  // ownership, as colliders look for their body only in Flush.
  for (Scene* s : {&engine.scene(), engine.persistentScene()}) {
    if (!s) continue;
    for (auto& object : s->objects())
      for (auto& comp : object->components()) {
        if (!comp->isActiveAndEnabled()) continue;
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) impl_->AddBody(*rb);
        if (auto* c = dynamic_cast<Collider*>(comp.get())) impl_->AddCollider(*c);
        if (auto* j = dynamic_cast<Joint*>(comp.get())) impl_->AddJoint(*j);
      }
  }
}

PhysicsWorld::~PhysicsWorld() {
  // Leaves the engine first, so that Of no longer finds this world while its records are torn
  // down.
  impl_->engine->RemoveSystem(this);
  impl_.reset();
}

PhysicsWorld* PhysicsWorld::Of(const Engine& engine) { return engine.GetSystem<PhysicsWorld>(); }

Engine& PhysicsWorld::engine() const { return *impl_->engine; }
const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

Vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::SetGravity(Vec3 g) {
  // A NaN or infinite gravity would spread into the velocity and pose of the falling bodies within
  // a step.
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    LogWarning("physics: gravity ({}, {}, {}) refused", g.x, g.y, g.z);
    return;
  }
  impl_->settings.gravity = g;
  impl_->world->setGravity(physics_detail::ToBt(g));  // bodies without useGravity keep none
  for (auto& b : impl_->bodies)
    if (b && b->inWorld && !b->kinematic && b->useGravity) b->body->activate(true);
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->settings.queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool value) { impl_->settings.queriesHitTriggers = value; }

const LayerCollisionMatrix& PhysicsWorld::layerCollisionMatrix() const { return impl_->matrix; }

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
    LogWarning("physics: IgnoreLayerCollision({}, {}) needs layers in 0..31", layerA, layerB);
    return;
  }
  // Equal means the matrix already says so, for example colliding layers with `ignore` false; the
  // costly refresh is spared.
  if (impl_->matrix.Collides(layerA, layerB) == !ignore) return;
  impl_->matrix.SetCollides(layerA, layerB, !ignore);
  // Comes after the matrix change: what Flush builds takes the new masks at once, and the refresh
  // brings the existing objects up to date.
  impl_->Flush();
  impl_->RefreshAllProxies();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return !impl_->matrix.Collides(layerA, layerB);
}

int PhysicsWorld::bodyCount() const {
  int n = 0;
  // Removal leaves empty slots, so the vector's size would count too many. Bodies still waiting
  // for Flush are included.
  for (auto& b : impl_->bodies) n += b ? 1 : 0;
  return n;
}

int PhysicsWorld::colliderCount() const {
  int n = 0;
  for (auto& c : impl_->colliders) n += c ? 1 : 0;
  return n;
}

// Counts live constraints, not records: a joint whose constraint has been dropped or not yet made
// is left out.
int PhysicsWorld::jointCount() const { return impl_->constraintCount; }

}  // namespace kp
