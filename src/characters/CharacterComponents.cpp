/*
 * Hands the registry one string key for each character component class. The keys are literals,
 * independent of the C++ class names, so renaming a class is harmless as long as its string here
 * stays unchanged.
 */
#include "characters/CharacterComponents.h"

#include "characters/AI.h"
#include "characters/Condition.h"
#include "characters/Enemy.h"
#include "characters/Equipmentizer.h"
#include "characters/ProceduralRagdoll.h"
#include "characters/Ragdoll.h"
#include "characters/RagdollMovement.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterCharacterComponents(TypeRegistry& registry) {
  registry.Register<Enemy>("Enemy");
  registry.Register<AI>("AI");
  registry.Register<ProceduralRagdoll>("ProceduralRagdoll");
  registry.Register<Condition>("Condition");
  registry.Register<RagdollMovement>("RagdollMovement");
  registry.Register<Ragdoll>("Ragdoll");
  registry.Register<Equipmentizer>("Equipmentizer");
}

}  // namespace kp
