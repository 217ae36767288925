#pragma once

#include "platform/math/Color.h"
#include "platform/render/LightType.h"
#include "platform/render/RenderFields.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Component.h"

namespace kp {

// A light shining along its object's forward. The renderer uses the first
// enabled directional light on an active object (one sun per scene); without
// one it uses the render settings' sun.
class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white;
  float intensity = 1;

  static void Describe(FieldList<Light>& f) {
    f.Field("type", &Light::type).Field("color", &Light::color).Field("intensity", &Light::intensity);
  }
};

}  // namespace kp
