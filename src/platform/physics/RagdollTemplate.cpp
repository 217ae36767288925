/*
 * Checks ragdoll templates, turns them into jointed scene objects, reads them from authored fields
 * and supplies a ready-made human figure. Validation gates the rest: BuildRagdoll runs it before
 * creating anything and the field reader before replacing the stored value, so building can look
 * up parents and layers by name without testing the result. Segments name their parents and may be
 * listed in any order; a depth-first sort decides the order of creation, while results stay
 * indexed as in the template.
 */
#include "platform/physics/RagdollTemplate.h"

#include <fmt/core.h>

#include <cmath>
#include <map>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

namespace kp {

namespace {

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Segment indices with every parent before its children; empty when the
// parents do not form one tree (ValidateRagdoll names the problem).
std::vector<size_t> TreeOrder(const RagdollTemplate& r) {
  // Depth-first walk that places a segment only after its parent. With Head (parent Spine), Spine
  // (parent Hips) and Hips listed in that order, visiting index 0 recurses to 1 and then 2, giving
  // 2, 1, 0.
  std::map<std::string, size_t, std::less<>> byName;
  for (size_t i = 0; i < r.segments.size(); ++i) byName.emplace(r.segments[i].name, i);
  std::vector<size_t> order;
  std::vector<int> state(r.segments.size(), 0);  // 0 new, 1 visiting, 2 placed
  bool ok = true;
  auto visit = [&](auto&& self, size_t i) -> void {
    if (state[i] == 2 || !ok) return;
    // Meeting a segment that is still being visited means its parent chain has led back to it.
    if (state[i] == 1) {
      ok = false;
      return;
    }
    state[i] = 1;
    const std::string& parent = r.segments[i].parent;
    if (!parent.empty()) {
      auto it = byName.find(parent);
      if (it == byName.end()) {
        ok = false;
        return;
      }
      self(self, it->second);
    }
    state[i] = 2;
    order.push_back(i);
  };
  for (size_t i = 0; i < r.segments.size(); ++i) visit(visit, i);
  // Calls higher up the recursion still append their index after a failure, so the partial order
  // has to be dropped here.
  if (!ok) order.clear();
  return order;
}

}  // namespace

// Collects problems instead of stopping at the first. The isfinite tests are needed beside the
// range tests because NaN compares false and would slip past `< 0` or `> 180`.
std::vector<std::string> ValidateRagdoll(const RagdollTemplate& r, const LayerTable& layers) {
  std::vector<std::string> errors;
  auto error = [&](size_t i, const char* field, const std::string& what) {
    errors.push_back(fmt::format("segments[{}].{}: {}", i, field, what));
  };
  if (r.segments.empty()) errors.push_back("segments: a ragdoll needs at least one segment");
  if (!std::isfinite(r.drag) || r.drag < 0) errors.push_back(fmt::format("drag: {} must be >= 0", r.drag));
  if (!std::isfinite(r.angularDrag) || r.angularDrag < 0)
    errors.push_back(fmt::format("angularDrag: {} must be >= 0", r.angularDrag));
  std::map<std::string, size_t, std::less<>> byName;
  int roots = 0;
  for (size_t i = 0; i < r.segments.size(); ++i) {
    const RagdollSegment& s = r.segments[i];
    if (s.name.empty()) error(i, "name", "every segment needs a name");
    else if (!byName.emplace(s.name, i).second) error(i, "name", fmt::format("'{}' names two segments", s.name));
    if (s.parent.empty()) ++roots;
    if (!Finite(s.position)) error(i, "position", "must be finite");
    if (!Finite(s.rotation)) error(i, "rotation", "must be finite");
    if (!Finite(s.center)) error(i, "center", "must be finite");
    if (!s.layer.empty() && layers.NameToLayer(s.layer) < 0) error(i, "layer", fmt::format("no layer is named '{}'", s.layer));
    if (!std::isfinite(s.mass) || s.mass <= 0) error(i, "mass", fmt::format("{} must be > 0 for a dynamic body", s.mass));
    switch (s.shape) {
      case RagdollShape::Capsule:
        if (!std::isfinite(s.height) || s.height < 0) error(i, "height", fmt::format("{} must be >= 0", s.height));
        if (s.direction < 0 || s.direction > 2) error(i, "direction", fmt::format("{} must be 0, 1 or 2", s.direction));
        [[fallthrough]];
      case RagdollShape::Sphere:
        if (!std::isfinite(s.radius) || s.radius <= 0) error(i, "radius", fmt::format("{} must be > 0", s.radius));
        break;
      case RagdollShape::Box:
        if (!Finite(s.size) || s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0)
          error(i, "size", fmt::format("({}, {}, {}) must be > 0 on every axis", s.size.x, s.size.y, s.size.z));
        break;
      // An enum field can hold a number that matches no enumerator; BuildRagdoll's switch would
      // then add no collider.
      default:
        error(i, "shape", "must be Capsule, Box or Sphere");
    }
    if (s.parent.empty()) continue;
    if (!Finite(s.jointAnchor)) error(i, "jointAnchor", "must be finite");
    if (!Finite(s.jointAxis) || s.jointAxis.sqrMagnitude() < 1e-12f) error(i, "jointAxis", "must be a non-zero direction");
    // The cross product vanishes when the axes are parallel or either is zero: (0, 2, 0) against
    // (0, 1, 0) is refused, while (0, 0, 1) against (0, 1, 0) has length 1 and passes. Other joint
    // kinds make no use of swingAxis.
    if (s.joint == RagdollJointKind::Character &&
        (!Finite(s.swingAxis) || Vec3::Cross(s.swingAxis, s.jointAxis).sqrMagnitude() < 1e-12f))
      error(i, "swingAxis", "must be a direction not along jointAxis");
    if (!std::isfinite(s.lowTwistLimit) || !std::isfinite(s.highTwistLimit) || s.lowTwistLimit > s.highTwistLimit)
      error(i, "lowTwistLimit", fmt::format("{} must not exceed highTwistLimit {}", s.lowTwistLimit, s.highTwistLimit));
    for (auto [field, value] : {std::pair{"swing1Limit", s.swing1Limit}, std::pair{"swing2Limit", s.swing2Limit}})
      if (!std::isfinite(value) || value < 0 || value > 180) error(i, field, fmt::format("{} must be in 0..180", value));
  }
  if (!r.segments.empty() && roots != 1)
    errors.push_back(fmt::format("segments: {} segments have no parent; exactly one must be the root", roots));
  // Parents need a second pass: a child may be listed before its parent, and byName is complete
  // only now.
  for (size_t i = 0; i < r.segments.size(); ++i) {
    const std::string& parent = r.segments[i].parent;
    if (parent.empty()) continue;
    if (parent == r.segments[i].name) error(i, "parent", "a segment cannot hang from itself");
    else if (!byName.count(parent)) error(i, "parent", fmt::format("no segment is named '{}'", parent));
  }
  // With names unique, parents known and one root, only a loop can still empty the order, for
  // example a root beside A under B and B under A.
  if (errors.empty() && TreeOrder(r).empty()) errors.push_back("segments: the parents form a loop");
  return errors;
}

std::vector<SceneObject*> BuildRagdoll(Scene& scene, Transform* root, const RagdollTemplate& r, std::string_view source) {
  const LayerTable& layers = scene.engine().layers();
  // All checks come before the first object is created, so a refused template leaves the scene
  // unchanged, logs each error under `source` and returns an empty vector.
  std::vector<std::string> errors = ValidateRagdoll(r, layers);
  if (errors.empty() && root && root->gameObject()->scene() != &scene)
    errors.push_back("the object to build on belongs to another scene");
  if (!errors.empty()) {
    for (const std::string& e : errors) LogError("{}: {}", source, e);
    return {};
  }
  const std::vector<size_t> order = TreeOrder(r);
  std::vector<SceneObject*> objects(r.segments.size(), nullptr);
  std::map<std::string, size_t, std::less<>> byName;
  for (size_t i = 0; i < r.segments.size(); ++i) byName.emplace(r.segments[i].name, i);
  // Segments that name no layer take the layer of `root`, not of their parent segment, or 0
  // without a root.
  const int baseLayer = root ? root->gameObject()->layer() : 0;
  SceneObject* top = nullptr;
  for (size_t i : order) {
    const RagdollSegment& s = r.segments[i];
    // Validation guarantees that the parent's name exists, and the tree order that its object is
    // already stored.
    SceneObject* parent = s.parent.empty() ? nullptr : objects[byName.find(s.parent)->second];
    SceneObject* o = scene.CreateObjectUnderConstruction(s.name, parent ? parent->transform() : root);
    if (!parent) top = o;
    objects[i] = o;
    o->transform()->SetLocalPosition(s.position);
    o->transform()->SetLocalEulerAngles(s.rotation);
    o->SetLayer(s.layer.empty() ? baseLayer : layers.NameToLayer(s.layer));
    auto* body = o->AddComponent<Rigidbody>();
    body->mass = s.mass;
    body->drag = r.drag;
    body->angularDrag = r.angularDrag;
    switch (s.shape) {
      case RagdollShape::Capsule: {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->center = s.center;
        c->radius = s.radius;
        c->height = s.height;
        c->direction = s.direction;
        break;
      }
      case RagdollShape::Box: {
        auto* c = o->AddComponent<BoxCollider>();
        c->center = s.center;
        c->size = s.size;
        break;
      }
      case RagdollShape::Sphere: {
        auto* c = o->AddComponent<SphereCollider>();
        c->center = s.center;
        c->radius = s.radius;
        break;
      }
    }
    // The root segment gets a body and a collider but no joint.
    if (!parent) continue;
    Joint* joint = nullptr;
    switch (s.joint) {
      case RagdollJointKind::Character: {
        auto* j = o->AddComponent<CharacterJoint>();
        j->swingAxis = s.swingAxis;
        j->lowTwistLimit = s.lowTwistLimit;
        j->highTwistLimit = s.highTwistLimit;
        j->swing1Limit = s.swing1Limit;
        j->swing2Limit = s.swing2Limit;
        joint = j;
        break;
      }
      case RagdollJointKind::Hinge: {
        auto* j = o->AddComponent<HingeJoint>();
        // A hinge takes its range from the twist limits; the swing fields go unused.
        j->useLimits = true;
        j->limits.min = s.lowTwistLimit;
        j->limits.max = s.highTwistLimit;
        joint = j;
        break;
      }
      case RagdollJointKind::Fixed:
        joint = o->AddComponent<FixedJoint>();
        break;
    }
    joint->anchor = s.jointAnchor;
    joint->axis = s.jointAxis;
    joint->connectedBody = parent->GetComponent<Rigidbody>();
  }
  // Called once, on the root segment, after the bodies, colliders and joints have their values; an
  // earlier call would finish objects whose fields are still being filled in.
  scene.FinishConstruction(top);
  return objects;
}

void FieldTraits<RagdollTemplate>::Read(FieldReader& r, RagdollTemplate& v) {
  // Reading goes into a copy, so a parse failure or an invalid template leaves `v` as it was. Only
  // the first validation error is passed on.
  RagdollTemplate read = v;
  FieldListOf<RagdollTemplate>().Read(r, read, "RagdollTemplate");
  if (r.failed()) return;
  std::vector<std::string> errors = ValidateRagdoll(read, r.layers());
  if (!errors.empty()) {
    r.Error(errors.front());
    return;
  }
  v = std::move(read);
}

RagdollTemplate RagdollTemplate::Humanoid(float height, float totalMass) {
  // The sizes below are for a height of 1.8 and are scaled by k: a height of 0.9 gives k = 0.5 and
  // puts the hips at 0.5. Zero, negative or non-finite input falls back to k = 1 and a mass of 20.
  const float k = (std::isfinite(height) && height > 0) ? height / 1.8f : 1.0f;
  const float m = (std::isfinite(totalMass) && totalMass > 0) ? totalMass : 20.0f;
  RagdollTemplate r;
  // Position is relative to the parent segment. Direction 0 lays the capsule along x and 1 along
  // y; callers put the centre half a length from the pivot, so the capsule starts there.
  auto capsule = [&](const char* name, const char* parent, Vec3 position, float radius, float length, int direction,
                     Vec3 center, float massShare) {
    RagdollSegment s;
    s.name = name;
    s.parent = parent;
    s.position = position * k;
    s.shape = RagdollShape::Capsule;
    s.radius = radius * k;
    s.height = length * k;
    s.direction = direction;
    s.center = center * k;
    s.mass = m * massShare;
    return s;
  };
  auto limits = [](RagdollSegment s, RagdollJointKind kind, Vec3 axis, Vec3 swing, float lo, float hi, float s1,
                   float s2) {
    s.joint = kind;
    s.jointAxis = axis;
    s.swingAxis = swing;
    s.lowTwistLimit = lo;
    s.highTwistLimit = hi;
    s.swing1Limit = s1;
    s.swing2Limit = s2;
    return s;
  };

  RagdollSegment hips;
  hips.name = "Hips";
  hips.position = Vec3(0, 1.0f, 0) * k;
  hips.shape = RagdollShape::Box;
  hips.size = Vec3(0.30f, 0.20f, 0.18f) * k;
  // The mass shares add up to 1: 0.15 hips, 0.25 spine, 0.08 head, 0.07 for each arm and 0.19 for
  // each leg. Changing one means balancing another to keep totalMass.
  hips.mass = m * 0.15f;
  r.segments.push_back(hips);

  r.segments.push_back(limits(capsule("Spine", "Hips", {0, 0.10f, 0}, 0.13f, 0.44f, 1, {0, 0.22f, 0}, 0.25f),
                              RagdollJointKind::Character, Vec3::up, Vec3::forward, -20, 20, 20, 20));
  RagdollSegment head;
  head.name = "Head";
  head.parent = "Spine";
  // Before scaling, the pivots stack to 1.0 + 0.10 + 0.48 = 1.58; the sphere's centre is 0.11
  // higher and its radius another 0.11, so the top reaches 1.80.
  head.position = Vec3(0, 0.48f, 0) * k;
  head.shape = RagdollShape::Sphere;
  head.radius = 0.11f * k;
  head.center = Vec3(0, 0.11f, 0) * k;
  head.mass = m * 0.08f;
  r.segments.push_back(limits(head, RagdollJointKind::Character, Vec3::up, Vec3::forward, -40, 40, 30, 30));

  // Multiplying by x mirrors positions, centres and the upper arm's axis. Both elbows turn about
  // up, where forearms pointing to -x and +x swing opposite ways for the same sign, hence 0..130
  // on the left and -130..0 on the right.
  for (int side : {-1, 1}) {
    const float x = static_cast<float>(side);
    const bool left = side < 0;
    // Arms reach out along x; elbows bend forward, knees backward.
    r.segments.push_back(limits(capsule(left ? "LeftUpperArm" : "RightUpperArm", "Spine", {0.18f * x, 0.38f, 0}, 0.05f,
                                        0.30f, 0, {0.15f * x, 0, 0}, 0.04f),
                                RagdollJointKind::Character, Vec3::right * x, Vec3::forward, -40, 40, 70, 70));
    r.segments.push_back(limits(capsule(left ? "LeftLowerArm" : "RightLowerArm", left ? "LeftUpperArm" : "RightUpperArm",
                                        {0.30f * x, 0, 0}, 0.045f, 0.28f, 0, {0.14f * x, 0, 0}, 0.03f),
                                RagdollJointKind::Hinge, Vec3::up, Vec3::forward, left ? 0.0f : -130.0f,
                                left ? 130.0f : 0.0f, 0, 0));
  }
  // Legs hang down, so only the sideways hip offset is mirrored and both knees share one axis and
  // range. Each lower leg starts at -0.44, the end of the upper leg's 0.44 length.
  for (int side : {-1, 1}) {
    const float x = static_cast<float>(side);
    const bool left = side < 0;
    r.segments.push_back(limits(capsule(left ? "LeftUpperLeg" : "RightUpperLeg", "Hips", {0.10f * x, -0.06f, 0}, 0.07f,
                                        0.44f, 1, {0, -0.22f, 0}, 0.10f),
                                RagdollJointKind::Character, Vec3::down, Vec3::forward, -20, 20, 60, 30));
    r.segments.push_back(limits(capsule(left ? "LeftLowerLeg" : "RightLowerLeg", left ? "LeftUpperLeg" : "RightUpperLeg",
                                        {0, -0.44f, 0}, 0.055f, 0.44f, 1, {0, -0.22f, 0}, 0.09f),
                                RagdollJointKind::Hinge, Vec3::right, Vec3::forward, 0, 130, 0, 0));
  }
  return r;
}

}  // namespace kp
