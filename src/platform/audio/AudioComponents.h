#pragma once

namespace kp {

class TypeRegistry;

// Registers AudioSource under that name for template and scene files.
void RegisterAudioComponents(TypeRegistry& registry);

}  // namespace kp
