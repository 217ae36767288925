#pragma once

namespace kp {

class TypeRegistry;

// Registers the avatar's components under their authored names:
// "Follow", "UserInput", "Fighter", "WeaponHandler", "Shell".
void RegisterAvatarComponents(TypeRegistry& registry);

}  // namespace kp
