/*
 * Ties the names used in authored files to the two animation component types through the given
 * registry.
 */
#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterAnimationComponents(TypeRegistry& registry) {
  registry.Register<Animator>("Animator");
  registry.Register<Animation>("Animation");
}

}  // namespace kp
