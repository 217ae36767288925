/*
 * Enters the User component in the type registry as "User".
 */
#include "core/CoreComponents.h"

#include "core/User.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterCoreComponents(TypeRegistry& registry) { registry.Register<User>("User"); }

}  // namespace kp
