#pragma once

namespace kp {

class TypeRegistry;

// Registers ParticleSystem for scene and template files.
void RegisterParticleComponents(TypeRegistry& registry);

}  // namespace kp
