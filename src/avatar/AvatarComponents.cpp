#include "avatar/AvatarComponents.h"

#include "avatar/Fighter.h"
#include "avatar/Follow.h"
#include "avatar/Shell.h"
#include "avatar/UserInput.h"
#include "avatar/WeaponHandler.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

// Player is only the base of Fighter and Enemy; scenes author those.
void RegisterAvatarComponents(TypeRegistry& registry) {
  registry.Register<Follow>("Follow");
  registry.Register<UserInput>("UserInput");
  registry.Register<Fighter>("Fighter");
  registry.Register<WeaponHandler>("WeaponHandler");
  registry.Register<Shell>("Shell");
}

}  // namespace kp
