#pragma once

#include <vector>

namespace kp {

class LayerTable;
class Scene;
class SceneObject;
class Template;
class Transform;
class TypeRegistry;

namespace detail {

// Builds the objects of `file` into `scene` under construction, under `parent`
// (roots when null): every field set, every reference resolved, no creation
// call run yet. Returns the roots in file order. The file must have been
// checked (Assets does that before caching it).
std::vector<SceneObject*> BuildTemplate(const Template& file, Scene& scene, Transform* parent,
                                        const TypeRegistry& registry, const LayerTable& layers);

}  // namespace detail
}  // namespace kp
