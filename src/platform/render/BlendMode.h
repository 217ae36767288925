#pragma once

namespace kp {

// How a material's colour meets what is already drawn.
enum class BlendMode {
  Opaque,       // writes depth, drawn first
  Cutout,       // opaque, pixels with alpha below _Cutoff (0.5) discarded
  Transparent,  // alpha blended, drawn after the opaque objects, far to near
  Additive,     // colour * alpha added (glows, fire, sparks)
};

}  // namespace kp
