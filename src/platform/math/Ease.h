#pragma once

#include <string_view>

namespace kp {

// The standard easing curves by name. Back curves overshoot by the usual
// 1.70158; elastic curves have amplitude 1 and period 0.3 (0.45 for InOut).
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

// Eased progress for t in [0,1] (t is clamped). Every curve maps 0 to 0 and
// 1 to 1; elastic and back curves leave [0,1] in between.
float Evaluate(Ease ease, float t);

// The enumerator's own name, e.g. "InOutQuad".
std::string_view EaseName(Ease ease);
// Reads an enumerator name, ignoring ASCII case. False (ease untouched) for
// any other text.
bool TryParseEase(std::string_view name, Ease& ease);

}  // namespace kp
