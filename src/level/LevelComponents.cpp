#include "level/LevelComponents.h"

#include "level/Stage.h"
#include "level/StageManager.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterLevelComponents(TypeRegistry& registry) {
  registry.Register<Stage>("Stage");
  registry.Register<StageManager>("StageManager");
}

}  // namespace kp
