#pragma once

namespace kp {

class TypeRegistry;

// Registers the physics components (Rigidbody, the colliders, the joints and
// RagdollBuilder) under their class names for template and scene files.
void RegisterPhysicsComponents(TypeRegistry& registry);

}  // namespace kp
