/*
 * Binds each concrete physics component type to a string name in the registry it is given. Joint
 * has no entry of its own because it is abstract.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/FixedJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/RagdollBuilder.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterPhysicsComponents(TypeRegistry& registry) {
  // Template and scene files refer to components by these strings, so changing one breaks the
  // files that use it, even if the class is renamed to match.
  registry.Register<Rigidbody>("Rigidbody");
  registry.Register<BoxCollider>("BoxCollider");
  registry.Register<SphereCollider>("SphereCollider");
  registry.Register<CapsuleCollider>("CapsuleCollider");
  registry.Register<MeshCollider>("MeshCollider");
  registry.Register<HingeJoint>("HingeJoint");
  registry.Register<CharacterJoint>("CharacterJoint");
  registry.Register<FixedJoint>("FixedJoint");
  registry.Register<SpringJoint>("SpringJoint");
  registry.Register<RagdollBuilder>("RagdollBuilder");
}

}  // namespace kp
