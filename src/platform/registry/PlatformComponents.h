#pragma once

namespace kp {

class TypeRegistry;

// Registers every component type the engine itself provides (physics,
// rendering, particles, interface, audio, animation) so that template and
// scene files can name them. Call once, before loading any file.
void RegisterPlatformComponents(TypeRegistry& registry);

}  // namespace kp
