#include "characters/CharacterComponents.h"

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterCharacterComponents(TypeRegistry& registry) {
  registry.Register<Enemy>("Enemy");
  registry.Register<AI>("AI");
}

}  // namespace kp
