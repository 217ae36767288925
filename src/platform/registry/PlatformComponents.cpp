/*
 * Registers the engine's component types by handing one registry to each area's own function in a
 * fixed order. A further area would need its include and one call here.
 */
#include "platform/registry/PlatformComponents.h"

#include "platform/animation/AnimationComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"

namespace kp {

void RegisterPlatformComponents(TypeRegistry& registry) {
  RegisterPhysicsComponents(registry);
  RegisterRenderComponents(registry);
  RegisterParticleComponents(registry);
  RegisterUiComponents(registry);
  RegisterAudioComponents(registry);
  RegisterAnimationComponents(registry);
}

}  // namespace kp
