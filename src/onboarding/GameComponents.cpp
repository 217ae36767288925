/*
 * Fills one registry by calling each module's registration function in turn, platform types first.
 * GameRuntime calls it before it creates Assets, which is constructed with that registry.
 */
#include "onboarding/GameComponents.h"

#include "avatar/AvatarComponents.h"
#include "bosses/BossComponents.h"
#include "characters/CharacterComponents.h"
#include "core/CoreComponents.h"
#include "level/LevelComponents.h"
#include "platform/registry/PlatformComponents.h"
#include "ui/GameUiComponents.h"

namespace kp {

void RegisterGameComponents(TypeRegistry& registry) {
  RegisterPlatformComponents(registry);
  RegisterCoreComponents(registry);
  RegisterAvatarComponents(registry);
  RegisterLevelComponents(registry);
  RegisterCharacterComponents(registry);
  RegisterBossComponents(registry);
  RegisterGameUiComponents(registry);
}

}  // namespace kp
