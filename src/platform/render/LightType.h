#pragma once

namespace kp {

enum class LightType { Directional };

}  // namespace kp
