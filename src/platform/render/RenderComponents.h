#pragma once

namespace kp {

class TypeRegistry;

// Registers the render module's components for scene and template files:
// Camera, Light, MeshRenderer, SkinnedMeshRenderer, LineRenderer,
// TrailRenderer, SpriteRenderer.
void RegisterRenderComponents(TypeRegistry& registry);

}  // namespace kp
