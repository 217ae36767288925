#pragma once

// Private to the physics module: the Bullet side of the components. Never
// include this outside src/platform/physics/*.cpp.

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/LayerCollisionMatrix.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace kp {
class Engine;
class Transform;
}  // namespace kp

namespace kp::physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

struct WorldImpl;
struct BodyRec;
struct ColliderRec;
struct JointRec;

// What a Bullet collision object's user pointer leads to: read by the pair
// filter and the queries.
struct ObjectRef {
  // The body this object is, or moves with (its triggers); null when static.
  BodyRec* body = nullptr;
  // The collider an object of one own collider stands for (static colliders and
  // triggers); null for a body object, whose colliders are found by child index.
  ColliderRec* collider = nullptr;
  // Union of the layer bits of the object's colliders, and of their rows of the
  // collision matrix.
  LayerMask layers = 0;
  LayerMask collidesWith = 0;
  bool dynamic = false;
  bool trigger = false;
};

struct ColliderRec {
  WorldImpl* world = nullptr;
  Collider* comp = nullptr;
  Transform* transform = nullptr;  // the component's, for its life
  uint32_t slot = 0;
  uint32_t id = 0;  // unique for the world's life: events name colliders by it

  // The shape as built, and what it was built from.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  ColliderShape builtShape;
  Vec3 builtScale{1, 1, 1};
  bool builtAsHull = false;
  bool built = false;
  float volume = 0;
  float innerRadius = 0;

  // Home: a child of a body, or an object of its own (static, or a trigger).
  BodyRec* body = nullptr;
  std::unique_ptr<btCollisionObject> object;
  ObjectRef ref;
  bool homed = false;
  bool trigger = false;
  int layer = 0;
  Transform* parent = nullptr;  // the collider object's parent when homed
  // Collider frame relative to the body object's frame (attached colliders).
  btTransform local = btTransform::getIdentity();
};

struct JointRec {
  WorldImpl* world = nullptr;
  Joint* comp = nullptr;
  uint32_t slot = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;  // null: the world
  // The connected body this joint was made for, to notice changes.
  Rigidbody* madeFor = nullptr;
  bool hadConnected = false;
  // Frames in the objects' spaces (B: world space without a connected body),
  // captured when first made so that a remade constraint keeps its rest pose.
  bool framesKnown = false;
  btTransform frameInA = btTransform::getIdentity();
  btTransform frameInB = btTransform::getIdentity();
  bool warnedNoBody = false;
  bool breakable = false;
  bool settingsApplied = false;
  std::array<float, 9> settings{};
};

struct BodyRec {
  WorldImpl* world = nullptr;
  Rigidbody* comp = nullptr;
  Transform* transform = nullptr;  // the component's, for its life
  // The body of the parent object, if it has one (valid with the world's body order).
  BodyRec* parentBody = nullptr;
  uint32_t slot = 0;
  uint32_t id = 0;

  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btEmptyShape> emptyShape;
  std::vector<ColliderRec*> solids;    // attached, creation order
  std::vector<ColliderRec*> triggers;  // attached triggers (own objects)
  std::vector<JointRec*> joints;       // joints holding this body, either side
  ObjectRef ref;
  // Body (centre of mass) frame in the object's frame, and its inverse.
  btTransform comOffset = btTransform::getIdentity();
  btTransform comOffsetInverse = btTransform::getIdentity();
  btVector3 localInertia{1, 1, 1};
  bool inWorld = false;
  bool dirty = true;  // shape, mass or flags must be rebuilt before the next use

  // Properties as applied to Bullet.
  float mass = 1;
  float drag = -1;
  float angularDrag = -1;
  float dampingStep = 0;
  bool useGravity = true;
  bool kinematic = false;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
  float sleepThreshold = -1;
  bool warnedMass = false;

  bool poseFromApi = false;   // SetPosition/SetRotation since the last write-back
  bool hasMoveTarget = false;  // kinematic MovePosition/MoveRotation pending
  btTransform moveTarget = btTransform::getIdentity();
  btTransform prevPose = btTransform::getIdentity();  // for interpolation
  btVector3 preStepVelocity{0, 0, 0};
  // The world pose last written to the transform in this pass, and whether
  // every scale from the object up is 1 (so children can be placed from it).
  bool writtenThisStep = false;
  uint64_t writtenInPass = 0;  // the WriteInOrder call that wrote it last
  bool writtenUnitScale = false;
  Vec3 writtenPos;
  Quat writtenRot;
};

// The parts of the components the world reads and writes.
struct Access {
  static BodyRec*& Rec(Rigidbody& c) { return c.rec_; }
  static ColliderRec*& Rec(Collider& c) { return c.rec_; }
  static JointRec*& Rec(Joint& c) { return c.rec_; }
  static uint64_t& Order(Collider& c) { return c.order_; }
  static WorldImpl& Impl(const PhysicsWorld& w) { return *w.impl_; }
};

// The world pose of `t` with the world place of the point `local` of its space:
// the values TransformPoint(local) and rotation() give, in one walk up the parents.
btTransform WorldFrame(const Transform& t, Vec3 local);
// The object's world pose: position() and rotation().
btTransform WorldPose(const Transform& t);

// A collider frame: the collider's centre and its object's rotation, world space.
btTransform ColliderWorldFrame(const ColliderRec& c);

struct WorldImpl {
  WorldImpl(PhysicsWorld& owner, Engine& engine, const PhysicsSettings& settings);
  ~WorldImpl();

  PhysicsWorld* owner;
  Engine* engine;
  PhysicsSettings settings;
  LayerCollisionMatrix matrix;

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btOverlapFilterCallback> filter;
  std::unique_ptr<btDiscreteDynamicsWorld> world;

  std::vector<std::unique_ptr<BodyRec>> bodies;  // by slot; null when free
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<uint32_t> freeBodySlots, freeColliderSlots, freeJointSlots;
  uint32_t nextId = 1;
  uint64_t nextColliderOrder = 1;
  bool pending = true;  // something to Flush
  float lastStep = 0.02f;
  int constraintCount = 0;

  // --- Registration (component callbacks). ---
  void AddBody(Rigidbody& rb);
  void RemoveBody(BodyRec& b);
  void AddCollider(Collider& c);
  void RemoveCollider(ColliderRec& c);
  void AddJoint(Joint& j);
  void RemoveJoint(JointRec& j);

  // --- Structure. ---
  void Flush();
  void HomeCollider(ColliderRec& c);
  void Unhome(ColliderRec& c);
  void BuildColliderShape(ColliderRec& c, bool forDynamicBody);
  void Unbuild(BodyRec& b);
  void BuildBody(BodyRec& b);
  void Rebuild(BodyRec& b);  // now, with its joints
  void ApplyBodyProperties(BodyRec& b);
  void RefreshBodyRef(BodyRec& b);
  void RefreshColliderRef(ColliderRec& c);
  void MakeJoint(JointRec& j);
  void DropConstraint(JointRec& j);
  void RemoveJointFromBodies(JointRec& j);
  BodyRec* NearestBody(const Transform* from) const;
  // Brings one body up to date before an API call uses it.
  void Prepare(BodyRec& b);

  // --- Step. ---
  void SyncIn();
  void WriteBack();
  void PlaceTriggers(BodyRec& b);
  void CheckBreaks();
  void GatherContacts();
  void Dispatch();
  void Interpolate();
  void RefreshAllProxies();

  btTransform ObjectPose(const BodyRec& b) const;  // object frame from the body frame
  void SetBodyObjectPose(BodyRec& b, const btTransform& objectPose, bool teleport);
  ColliderRec* Resolve(const btCollisionObject* object, int partId, int index) const;
  ColliderRec* LiveCollider(uint32_t slot, uint32_t id) const;

  // --- Contacts between steps. ---
  struct PointEntry {
    btVector3 onA, onB, normalOnB;  // A has the lower id; the normal points from B toward A
    float distance;
  };
  struct Pair {
    uint64_t key;
    uint32_t slotA, idA, slotB, idB;
    bool trigger;
    uint32_t first, count;  // points[first, first + count)
  };
  enum class Phase { Enter, Stay, Exit };
  struct ContactEvent {
    Phase phase;
    const Pair* pair;
  };
  std::vector<PointEntry> points;
  std::vector<ContactEvent> scratchEvents;
  std::vector<Pair> pairs, previousPairs;
  Collision scratch;
  std::vector<Component*> scratchComponents;
  std::vector<BodyRec*> scratchBodies;
  std::vector<BodyRec*> scratchWrites;
  std::unordered_map<const Transform*, BodyRec*> bodyOfTransform;

  // Every body, parents before children (by depth, then slot), with each one's
  // parent body; worked out again when bodies come or go or the hierarchy changes.
  const std::vector<BodyRec*>& BodiesParentsFirst();
  std::vector<BodyRec*> bodyOrder;
  bool bodyOrderStale = true;
  uint64_t bodyOrderHierarchy = 0;

  uint64_t writePass = 0;
  // Writes the pose of each of `ordered` (parents first).
  void WriteInOrder(const std::vector<BodyRec*>& ordered, bool interpolate, btScalar alpha);
  void WriteBodyPose(BodyRec& b, const btTransform& objectPose);
  bool warnedBadQuery = false;
};

}  // namespace kp::physics_detail
