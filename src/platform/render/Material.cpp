/*
 * Stores the properties set on a material in one list and falls back to two tables of defaults for
 * the rest. Setters go through FindOrAdd, which also bumps the version; getters search the list
 * first, then the table of their type, then return 0, black or an empty pointer. The tables are
 * shared by all shaders, so a default belongs to a name, not to a shader.
 */
#include "platform/render/Material.h"

#include <algorithm>
#include <utility>

namespace kp {

namespace {

struct FloatDefault {
  std::string_view name;
  float value;
};
struct ColorDefault {
  std::string_view name;
  Color value;
};

constexpr FloatDefault kFloatDefaults[] = {
    {"_Grayscale", 1}, {"_DissolveAmount", 0}, {"_Amount", 0}, {"_Cutoff", 0.5f},
    {"_WaveScale", 1}, {"_WaveSpeed", 1},      {"_Exponent", 1},
};
constexpr ColorDefault kColorDefaults[] = {
    {"_Color", Color::white},
    {"_EmissionColor", Color::black},
    {"_IceColor", Color{0.72f, 0.9f, 1.0f, 1}},
    {"_EdgeColor", Color{1.0f, 0.55f, 0.1f, 1}},
    {"_DeepColor", Color{0.03f, 0.18f, 0.32f, 1}},
    {"_TopColor", Color{0.22f, 0.42f, 0.78f, 1}},
    {"_HorizonColor", Color{0.78f, 0.86f, 0.94f, 1}},
    {"_BottomColor", Color{0.42f, 0.42f, 0.46f, 1}},
};

}  // namespace

// name has to be copied before shader takes the string by move; the members are declared in that
// order, and it is the declaration that decides.
Material::Material(std::string shaderName) : name(shaderName), shader(std::move(shaderName)) {
  if (shader == "Water") {
    blend = BlendMode::Transparent;
    SetColor("_Color", Color{0.25f, 0.62f, 0.72f, 0.8f});
  } else if (shader == "Particles") {
    blend = BlendMode::Transparent;
    doubleSided = true;
  }
}

std::shared_ptr<Material> Material::Create(std::string shaderName) {
  return std::make_shared<Material>(std::move(shaderName));
}

std::shared_ptr<Material> Material::Instantiate(const Material& source) {
  auto copy = std::make_shared<Material>(source);
  copy->name += " (Instance)";
  return copy;
}

// Type is part of the key: a float and a colour of the same name are two entries and don't
// overwrite each other.
Material::Property* Material::Find(std::string_view propertyName, Property::Type type) {
  for (auto& p : properties_)
    if (p.type == type && p.name == propertyName) return &p;
  return nullptr;
}

const Material::Property* Material::Find(std::string_view propertyName, Property::Type type) const {
  for (auto& p : properties_)
    if (p.type == type && p.name == propertyName) return &p;
  return nullptr;
}

bool Material::HasProperty(std::string_view propertyName) const {
  if (std::any_of(properties_.begin(), properties_.end(), [&](const Property& p) { return p.name == propertyName; }))
    return true;
  // _MainTex is in neither table, since its default is no texture.
  if (propertyName == "_MainTex") return true;
  for (auto& d : kFloatDefaults)
    if (d.name == propertyName) return true;
  for (auto& d : kColorDefaults)
    if (d.name == propertyName) return true;
  return false;
}

Material::Property& Material::FindOrAdd(std::string_view name, Property::Type type) {
  // Counts even when the value set is the one already there.
  ++version_;
  if (Property* p = Find(name, type)) return *p;
  // Growing the list can move its entries, so a reference or pointer from an earlier call holds
  // only until the next new property.
  Property& added = properties_.emplace_back();
  added.name = name;
  added.type = type;
  return added;
}

void Material::SetFloat(std::string_view propertyName, float value) {
  FindOrAdd(propertyName, Property::Type::Float).value = value;
}

float Material::GetFloat(std::string_view propertyName) const {
  if (const Property* p = Find(propertyName, Property::Type::Float)) return p->value;
  for (auto& d : kFloatDefaults)
    if (d.name == propertyName) return d.value;
  return 0;
}

void Material::SetColor(std::string_view propertyName, Color value) {
  FindOrAdd(propertyName, Property::Type::Color).color = value;
}

Color Material::GetColor(std::string_view propertyName) const {
  if (const Property* p = Find(propertyName, Property::Type::Color)) return p->color;
  for (auto& d : kColorDefaults)
    if (d.name == propertyName) return d.value;
  return Color::black;
}

void Material::SetTexture(std::string_view propertyName, std::shared_ptr<Texture> texture) {
  FindOrAdd(propertyName, Property::Type::Texture).texture = std::move(texture);
}

const std::shared_ptr<Texture>& Material::GetTexture(std::string_view propertyName) const {
  // The return is by reference, so the empty pointer has to outlive the call.
  static const std::shared_ptr<Texture> none;
  if (const Property* p = Find(propertyName, Property::Type::Texture)) return p->texture;
  return none;
}

}  // namespace kp
