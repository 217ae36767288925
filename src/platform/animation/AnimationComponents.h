#pragma once

namespace kp {

class TypeRegistry;

// Registers Animator and Animation under those names for template and scene files.
void RegisterAnimationComponents(TypeRegistry& registry);

}  // namespace kp
