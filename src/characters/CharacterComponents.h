#pragma once

namespace kp {

class TypeRegistry;

// Registers the characters' components under their authored names: "Enemy".
void RegisterCharacterComponents(TypeRegistry& registry);

}  // namespace kp
