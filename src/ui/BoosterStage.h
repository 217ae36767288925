#pragma once

namespace kp {

// Whether the booster offer opens before stage `stage` (0-based: the number of
// stages already won): stage 2, then 6, 11, 16, ... every fifth from 6.
constexpr bool IsBoosterStage(int stage) { return stage == 2 || (stage >= 6 && (stage - 6) % 5 == 0); }

}  // namespace kp
