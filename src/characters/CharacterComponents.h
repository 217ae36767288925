#pragma once

namespace kp {

class TypeRegistry;

// Registers the characters' components under their authored names: "Enemy", "AI".
void RegisterCharacterComponents(TypeRegistry& registry);

}  // namespace kp
