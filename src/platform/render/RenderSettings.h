#pragma once

#include <memory>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/FogMode.h"

namespace kp {

class Material;

// The environment of what is drawn: fog, ambient light, sky, and the sun used
// when the scene has no directional light. Set at run time by level set-up.
struct RenderSettings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::Exponential;
  float fogDensity = 0.004f;
  float fogStartDistance = 0;  // Linear only, units
  float fogEndDistance = 300;

  // Ambient light from above and from below, blended by the surface's facing.
  Color ambientSkyColor{0.55f, 0.58f, 0.65f, 1};
  Color ambientGroundColor{0.35f, 0.33f, 0.3f, 1};
  float ambientIntensity = 1;
  // Sets both ambient colours.
  void SetAmbientLight(Color c) { ambientSkyColor = ambientGroundColor = c; }

  // Drawn behind everything by cameras that clear to the sky ("Skybox/Gradient").
  // Null: those cameras clear to their background colour.
  std::shared_ptr<Material> skybox;

  // Used when no enabled directional light is on an active object. The
  // direction the light travels.
  Vec3 sunDirection{-0.3f, -0.8f, 0.5f};
  Color sunColor{1, 0.96f, 0.88f, 1};
  float sunIntensity = 1;
};

}  // namespace kp
