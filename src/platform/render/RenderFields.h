#pragma once

// How the render module's values are authored in scene and template files.

#include <array>
#include <memory>
#include <string_view>

#include "platform/render/BlendMode.h"
#include "platform/render/CameraClearFlags.h"
#include "platform/render/FogMode.h"
#include "platform/render/LightType.h"
#include "platform/render/Rect.h"
#include "platform/scene/FieldTraits.h"

namespace kp {

class Material;
class Mesh;
class Texture;

constexpr std::array<EnumName<CameraClearFlags>, 4> EnumNames(CameraClearFlags) {
  return {{{"Skybox", CameraClearFlags::Skybox},
           {"SolidColor", CameraClearFlags::SolidColor},
           {"Depth", CameraClearFlags::Depth},
           {"Nothing", CameraClearFlags::Nothing}}};
}
constexpr std::array<EnumName<BlendMode>, 4> EnumNames(BlendMode) {
  return {{{"Opaque", BlendMode::Opaque},
           {"Cutout", BlendMode::Cutout},
           {"Transparent", BlendMode::Transparent},
           {"Additive", BlendMode::Additive}}};
}
constexpr std::array<EnumName<FogMode>, 3> EnumNames(FogMode) {
  return {{{"Linear", FogMode::Linear},
           {"Exponential", FogMode::Exponential},
           {"ExponentialSquared", FogMode::ExponentialSquared}}};
}
constexpr std::array<EnumName<LightType>, 1> EnumNames(LightType) { return {{{"Directional", LightType::Directional}}}; }

namespace field {
// Four numbers authored as [a, b, c, d] or {"<names[0]>": a, ...} (members
// left out keep their value); `noun` names the value in warnings ("a rect").
// `out` changes only when the whole value reads.
void ReadFourFloats(FieldReader& r, float (&out)[4], const std::string_view (&names)[4], std::string_view noun);
}  // namespace field

// [x, y, width, height] or {"x", "y", "width", "height"}.
template <>
struct FieldTraits<Rect> {
  static void Read(FieldReader& r, Rect& v);
};

// A primitive's name or a mesh's resource path (RenderAssets::LoadMesh), or null.
template <>
struct FieldTraits<std::shared_ptr<Mesh>> {
  static void Read(FieldReader& r, std::shared_ptr<Mesh>& v);
};

// A resource path (RenderAssets::LoadMaterial, shared), an inline object of the
// same form as a material file (a material of its own), or null.
template <>
struct FieldTraits<std::shared_ptr<Material>> {
  static void Read(FieldReader& r, std::shared_ptr<Material>& v);
};

// A texture's resource path (RenderAssets::LoadTexture), or null.
template <>
struct FieldTraits<std::shared_ptr<Texture>> {
  static void Read(FieldReader& r, std::shared_ptr<Texture>& v);
};

}  // namespace kp
