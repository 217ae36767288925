#include "platform/render/Renderer.h"

#include <algorithm>

#include "platform/render/Material.h"

namespace kp {

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(0, std::move(m)); }

void Renderer::SetSharedMaterial(int slot, std::shared_ptr<Material> m) {
  if (slot < 0) return;
  if (static_cast<size_t>(slot) >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
  sharedMaterials[slot] = std::move(m);
}

bool Renderer::IsOwnInstance(const Material* m) const {
  return std::any_of(instances_.begin(), instances_.end(),
                     [&](const std::weak_ptr<Material>& w) { return !w.expired() && w.lock().get() == m; });
}

Material* Renderer::material() {
  if (sharedMaterials.empty()) sharedMaterials.push_back(nullptr);
  auto& slot = sharedMaterials[0];
  if (slot && IsOwnInstance(slot.get())) return slot.get();
  slot = slot ? Material::Instantiate(*slot) : Material::Create("Standard");
  instances_.erase(std::remove_if(instances_.begin(), instances_.end(), [](auto& w) { return w.expired(); }),
                   instances_.end());
  instances_.push_back(slot);
  return slot.get();
}

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (auto& slot : sharedMaterials) {
    if (!slot || !IsOwnInstance(slot.get())) {
      slot = slot ? Material::Instantiate(*slot) : Material::Create("Standard");
      instances_.push_back(slot);
    }
    out.push_back(slot.get());
  }
  return out;
}

const Material* Renderer::DrawMaterial(int slot) const {
  if (sharedMaterials.empty()) return DefaultMaterial();
  const auto& m = sharedMaterials[std::min<size_t>(std::max(slot, 0), sharedMaterials.size() - 1)];
  return m ? m.get() : DefaultMaterial();
}

const Material* Renderer::DefaultMaterial() const {
  static const std::shared_ptr<Material> error = [] {
    auto m = Material::Create("Unlit");
    m->name = "Missing material";
    m->SetColor(Color::magenta);
    return m;
  }();
  return error.get();
}

}  // namespace kp
