#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/BlendMode.h"

namespace kp {

class Texture;

// A shader and the values of its named properties. Materials are shared by
// every renderer that holds them; a renderer's material() makes its own copy.
//
// Shaders and the properties they read (every property has a default):
// - "Standard": lit by the directional light and the ambient light, fogged.
//   _Color (white) tints _MainTex (white). _Grayscale (1): 1 draws the colours as
//   they are, 1.2 is a white hit flash, 3 fully grey, 4 a darkened grey; values
//   in between blend. _DissolveAmount (0): frost spreads over the surface from 0
//   to fully iced at 2 (_IceColor). _Amount (0): the surface crumbles away with
//   a glowing edge (_EdgeColor) from 0 to fully gone at 2. _EmissionColor (black)
//   is added unlit.
// - "Unlit": _Color * _MainTex, fogged.
// - "Particles": vertex colour * _Color * _MainTex (a soft disc without one),
//   not lit, not fogged; usually Transparent or Additive.
// - "Water": an animated, alpha-blended surface between _Color (shallow) and
//   _DeepColor, _WaveScale (1) wave size in units, _WaveSpeed (1), lit and fogged.
// - "Skybox/Gradient": for the render settings' sky: _TopColor, _HorizonColor,
//   _BottomColor, _Exponent (1) how quickly the horizon gives way.
// An unknown shader name draws like "Standard" after one warning.
class Material {
 public:
  explicit Material(std::string shader = "Standard");
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  static std::shared_ptr<Material> Create(std::string shader = "Standard");
  // A copy with " (Instance)" appended to its name.
  static std::shared_ptr<Material> Instantiate(const Material& source);

  std::string name;
  std::string shader;
  BlendMode blend = BlendMode::Opaque;
  // Draws both faces (particles, sprites, planes seen from below).
  bool doubleSided = false;

  // Unset properties read as the shader's default (see above), or as 0, black
  // and no texture for names no shader knows.
  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetColor(std::string_view name, Color value);
  Color GetColor(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  const std::shared_ptr<Texture>& GetTexture(std::string_view name) const;

  // _Color and _MainTex.
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color value) { SetColor("_Color", value); }
  const std::shared_ptr<Texture>& mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

  // Every property set on this material, in the order first set.
  struct Property {
    enum class Type { Float, Color, Texture };
    std::string name;
    Type type = Type::Float;
    float value = 0;
    Color color;
    std::shared_ptr<Texture> texture;
  };
  const std::vector<Property>& properties() const { return properties_; }

  // Bumped by every change (the renderer's batches key on it).
  uint64_t version() const { return version_; }

 private:
  Property* Find(std::string_view name, Property::Type type);
  const Property* Find(std::string_view name, Property::Type type) const;
  // The property of that name and type, added when missing; counts as a change.
  Property& FindOrAdd(std::string_view name, Property::Type type);

  std::vector<Property> properties_;
  uint64_t version_ = 1;
};

}  // namespace kp
