#pragma once

namespace kp {

class TypeRegistry;

// Every component type the game's scenes and templates may name: the engine's
// and the game's.
void RegisterGameComponents(TypeRegistry& registry);

}  // namespace kp
