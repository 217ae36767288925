#pragma once

namespace kp {

class TypeRegistry;

// Registers the game's screens and HUD modules under their class names.
void RegisterGameUiComponents(TypeRegistry& registry);

}  // namespace kp
