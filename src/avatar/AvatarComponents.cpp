#include "avatar/AvatarComponents.h"

#include "avatar/Follow.h"
#include "avatar/UserInput.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

// Player is only the base of Fighter and Enemy; scenes author those.
void RegisterAvatarComponents(TypeRegistry& registry) {
  registry.Register<Follow>("Follow");
  registry.Register<UserInput>("UserInput");
}

}  // namespace kp
