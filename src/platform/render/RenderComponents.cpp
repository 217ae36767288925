/*
 * Ties each component type to the string that stands for it in scene and template files. The
 * string is separate from the C++ name, so a class can be renamed without breaking authored files
 * while its string stays the same.
 */
#include "platform/render/RenderComponents.h"

#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void RegisterRenderComponents(TypeRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<Light>("Light");
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registry.Register<LineRenderer>("LineRenderer");
  registry.Register<TrailRenderer>("TrailRenderer");
  registry.Register<SpriteRenderer>("SpriteRenderer");
}

}  // namespace kp
