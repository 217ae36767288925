/*
 * Ties the component name "Helycopter" to its class in the registry.
 */
#include "bosses/BossComponents.h"

#include "bosses/Helycopter.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterBossComponents(TypeRegistry& registry) { registry.Register<Helycopter>("Helycopter"); }

}  // namespace kp
