#pragma once

#include <memory>

namespace kp {

class Material;

// Shared materials drawn by renderers that were given none. Never modify them.
namespace DefaultMaterials {
// "Unlit", transparent, both faces: lines, trails and sprites.
const std::shared_ptr<Material>& Unlit();
// "Particles", transparent: a soft white disc.
const std::shared_ptr<Material>& Particles();
}  // namespace DefaultMaterials

}  // namespace kp
