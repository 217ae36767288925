/*
 * Binds the ParticleSystem type to its name string in the registry the caller supplies.
 */
#include "platform/particles/ParticleComponents.h"

#include "platform/particles/ParticleSystem.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterParticleComponents(TypeRegistry& registry) { registry.Register<ParticleSystem>("ParticleSystem"); }

}  // namespace kp
