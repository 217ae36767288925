/*
 * Binds the AudioSource class to its type name in the registry passed in.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterAudioComponents(TypeRegistry& registry) { registry.Register<AudioSource>("AudioSource"); }

}  // namespace kp
