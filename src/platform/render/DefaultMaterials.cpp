/*
 * Builds each shared default material on the first call, in a function-local static that C++
 * initialises once even with concurrent callers; later calls return a reference to the same
 * pointer.
 */
#include "platform/render/DefaultMaterials.h"

#include "platform/render/Material.h"

namespace kp::DefaultMaterials {

const std::shared_ptr<Material>& Unlit() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = Material::Create("Unlit");
    mat->name = "Default-Unlit";
    mat->blend = BlendMode::Transparent;
    mat->doubleSided = true;
    return mat;
  }();
  return m;
}

const std::shared_ptr<Material>& Particles() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = Material::Create("Particles");
    mat->name = "Default-Particle";
    return mat;
  }();
  return m;
}

}  // namespace kp::DefaultMaterials
