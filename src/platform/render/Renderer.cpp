/*
 * Manages a renderer's material slots, copying a shared material only when someone asks to change
 * it. instances_ remembers which materials are this renderer's own copies, so material() and
 * materials() copy a slot once and then return the same object. Animation goes through ids:
 * FindAnimatedFloat turns a name into an index in animated_, and the getter and setter use that
 * index. Drawing and reading go through DrawMaterial, which never copies.
 */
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
  // Setting slot 2 of an empty list leaves slots 0 and 1 null, and those draw with
  // DefaultMaterial().
  if (static_cast<size_t>(slot) >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
  sharedMaterials[slot] = std::move(m);
}

bool Renderer::IsOwnInstance(const Material* m) const {
  // An expired entry never matches, even if a new material now sits at the freed one's address.
  return std::any_of(instances_.begin(), instances_.end(),
                     [&](const std::weak_ptr<Material>& w) { return !w.expired() && w.lock().get() == m; });
}

Material* Renderer::material() {
  if (sharedMaterials.empty()) sharedMaterials.push_back(nullptr);
  auto& slot = sharedMaterials[0];
  if (slot && IsOwnInstance(slot.get())) return slot.get();
  slot = slot ? Material::Instantiate(*slot) : Material::Create("Standard");
  // Drops entries for copies that have since been freed, so repeated replacing doesn't grow the
  // list.
  instances_.erase(std::remove_if(instances_.begin(), instances_.end(), [](auto& w) { return w.expired(); }),
                   instances_.end());
  instances_.push_back(slot);
  return slot.get();
}

// A shared material held by two slots becomes two separate copies. Unlike material(), an empty
// list stays empty.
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

// "_Color.a" gives property "_Color" with channel 3, "_Grayscale" gives channel -1. A name without
// a leading underscore or with an unknown channel gives -1. Whether the material has the property
// is not checked.
int Renderer::FindAnimatedFloat(std::string_view property) const {
  if (property.empty() || property[0] != '_') return -1;
  AnimatedBinding b;
  const size_t dot = property.find('.');
  if (dot == std::string_view::npos) {
    b.property = property;
  } else {
    const std::string_view channel = property.substr(dot + 1);
    static constexpr std::string_view kChannels[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
      if (channel == kChannels[i]) b.channel = i;
    if (b.channel < 0) return -1;
    b.property = property.substr(0, dot);
  }
  // The same name gets the same id again. Entries are never removed, so ids handed out stay valid.
  for (size_t i = 0; i < animated_.size(); ++i)
    if (animated_[i].property == b.property && animated_[i].channel == b.channel) return static_cast<int>(i);
  animated_.push_back(std::move(b));
  return static_cast<int>(animated_.size() - 1);
}

float Renderer::GetAnimatedFloat(int id) const {
  if (id < 0 || static_cast<size_t>(id) >= animated_.size()) return 0;
  const AnimatedBinding& b = animated_[id];
  // Reads whatever slot 0 draws with, so sampling a value leaves a shared material shared.
  const Material* m = DrawMaterial(0);
  if (b.channel < 0) return m->GetFloat(b.property);
  const Color c = m->GetColor(b.property);
  const float channels[] = {c.r, c.g, c.b, c.a};
  return channels[b.channel];
}

void Renderer::SetAnimatedFloat(int id, float value) {
  if (id < 0 || static_cast<size_t>(id) >= animated_.size()) return;
  const AnimatedBinding& b = animated_[id];
  // Taken before the comparison, so even writing an unchanged value gives the renderer its own
  // copy.
  Material* m = material();
  if (b.channel < 0) {
    if (m->GetFloat(b.property) != value) m->SetFloat(b.property, value);
    return;
  }
  Color c = m->GetColor(b.property);
  float* channels[] = {&c.r, &c.g, &c.b, &c.a};
  if (*channels[b.channel] == value) return;
  *channels[b.channel] = value;
  m->SetColor(b.property, c);
}

const Material* Renderer::DrawMaterial(int slot) const {
  if (sharedMaterials.empty()) return DefaultMaterial();
  // With three materials, slot 5 uses slot 2 and a negative slot uses slot 0.
  const auto& m = sharedMaterials[std::min<size_t>(std::max(slot, 0), sharedMaterials.size() - 1)];
  return m ? m.get() : DefaultMaterial();
}

const Material* Renderer::DefaultMaterial() const {
  // Made on first use and shared by every renderer that doesn't override this, hence const.
  static const std::shared_ptr<Material> error = [] {
    auto m = Material::Create("Unlit");
    m->name = "Missing material";
    m->SetColor(Color::magenta);
    return m;
  }();
  return error.get();
}

}  // namespace kp
