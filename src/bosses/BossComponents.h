#pragma once

namespace kp {

class TypeRegistry;

// Registers the bosses' and vehicles' components under their authored names:
// "Helycopter".
void RegisterBossComponents(TypeRegistry& registry);

}  // namespace kp
