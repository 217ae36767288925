#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec3.h"
#include "platform/scene/FieldList.h"

namespace kp {

class LayerTable;
class Scene;
class SceneObject;
class Transform;

enum class RagdollShape { Capsule = 0, Box = 1, Sphere = 2 };
enum class RagdollJointKind { Character = 0, Hinge = 1, Fixed = 2 };

constexpr std::array<EnumName<RagdollShape>, 3> EnumNames(RagdollShape) {
  return {{{"Capsule", RagdollShape::Capsule}, {"Box", RagdollShape::Box}, {"Sphere", RagdollShape::Sphere}}};
}
constexpr std::array<EnumName<RagdollJointKind>, 3> EnumNames(RagdollJointKind) {
  return {{{"Character", RagdollJointKind::Character}, {"Hinge", RagdollJointKind::Hinge}, {"Fixed", RagdollJointKind::Fixed}}};
}

// One body of a ragdoll: its place under its parent segment, its collider,
// its mass and the joint that holds it to its parent.
struct RagdollSegment {
  std::string name;
  // The segment this one hangs from; empty for the one root segment.
  std::string parent;
  // Local pose under the parent segment's object (the root segment: under the
  // object the ragdoll is built on). Euler angles in degrees.
  Vec3 position;
  Vec3 rotation;
  // Layer by name; empty keeps the layer of the object the ragdoll is built on.
  std::string layer;

  RagdollShape shape = RagdollShape::Capsule;
  Vec3 center;
  float radius = 0.1f;               // capsule and sphere
  float height = 0.4f;               // capsule, caps included
  int direction = 1;                 // capsule axis: 0 x, 1 y, 2 z
  Vec3 size{0.2f, 0.2f, 0.2f};       // box, full edge lengths
  float mass = 1.0f;

  // The joint to the parent segment (ignored on the root), in this segment's
  // local space. Character joints twist about `jointAxis` between the twist
  // limits and swing up to swing1Limit about `swingAxis` and swing2Limit about
  // the third axis; hinges turn about `jointAxis` between the twist limits.
  RagdollJointKind joint = RagdollJointKind::Character;
  Vec3 jointAnchor;
  Vec3 jointAxis{1.0f, 0.0f, 0.0f};
  Vec3 swingAxis{0.0f, 0.0f, 1.0f};
  float lowTwistLimit = -20.0f;  // degrees
  float highTwistLimit = 20.0f;
  float swing1Limit = 30.0f;
  float swing2Limit = 30.0f;

  static void Describe(FieldList<RagdollSegment>& f) {
    f.Field("name", &RagdollSegment::name)
        .Field("parent", &RagdollSegment::parent)
        .Field("position", &RagdollSegment::position)
        .Field("rotation", &RagdollSegment::rotation)
        .Field("layer", &RagdollSegment::layer)
        .Field("shape", &RagdollSegment::shape)
        .Field("center", &RagdollSegment::center)
        .Field("radius", &RagdollSegment::radius)
        .Field("height", &RagdollSegment::height)
        .Field("direction", &RagdollSegment::direction)
        .Field("size", &RagdollSegment::size)
        .Field("mass", &RagdollSegment::mass)
        .Field("joint", &RagdollSegment::joint)
        .Field("jointAnchor", &RagdollSegment::jointAnchor)
        .Field("jointAxis", &RagdollSegment::jointAxis)
        .Field("swingAxis", &RagdollSegment::swingAxis)
        .Field("lowTwistLimit", &RagdollSegment::lowTwistLimit)
        .Field("highTwistLimit", &RagdollSegment::highTwistLimit)
        .Field("swing1Limit", &RagdollSegment::swing1Limit)
        .Field("swing2Limit", &RagdollSegment::swing2Limit);
  }
};

// A ragdoll as data: what a character template declares.
struct RagdollTemplate {
  std::vector<RagdollSegment> segments;
  // Given to every segment's Rigidbody.
  float drag = 0.0f;
  float angularDrag = 0.05f;

  // A humanoid of 11 segments standing in a T-pose on the origin of the object
  // it is built on, facing +z: Hips, Spine, Head, LeftUpperArm, LeftLowerArm,
  // RightUpperArm, RightLowerArm, LeftUpperLeg, LeftLowerLeg, RightUpperLeg,
  // RightLowerLeg. `height` in units, `totalMass` in kilograms, shared out in
  // usual body proportions.
  static RagdollTemplate Humanoid(float height = 1.8f, float totalMass = 20.0f);

  static void Describe(FieldList<RagdollTemplate>& f) {
    f.Field("segments", &RagdollTemplate::segments)
        .Field("drag", &RagdollTemplate::drag)
        .Field("angularDrag", &RagdollTemplate::angularDrag);
  }
};

// Everything that keeps `ragdoll` from being built, one message per problem,
// each naming its field ("segments[3].radius: ..."). Layer names are looked
// up in `layers`.
std::vector<std::string> ValidateRagdoll(const RagdollTemplate& ragdoll, const LayerTable& layers);

// Builds the segments under `root`: one object per segment, nested as the
// template's parents, each with a Rigidbody, its collider and (but the root
// segment) its joint to the parent's body; creation callbacks run once the
// whole ragdoll exists. Returns the segment objects in template order. A
// template with problems builds nothing: each problem is logged as an error
// prefixed with `source` (the file it came from), and the result is empty.
std::vector<SceneObject*> BuildRagdoll(Scene& scene, Transform* root, const RagdollTemplate& ragdoll,
                                       std::string_view source);

// An authored ragdoll is read field by field and then checked whole: a
// template that could not be built fails to load, the message naming the
// field inside the ragdoll.
template <>
struct FieldTraits<RagdollTemplate> {
  static void Read(FieldReader& r, RagdollTemplate& v);
};

}  // namespace kp
