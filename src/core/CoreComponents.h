#pragma once

namespace kp {

class TypeRegistry;

// The game controller's folder: User.
void RegisterCoreComponents(TypeRegistry& registry);

}  // namespace kp
