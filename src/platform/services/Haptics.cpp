/*
 * Maps each impact strength to fixed lowercase text; a value outside the enum gives "unknown".
 */
#include "platform/services/Haptics.h"

namespace kp {

const char* HapticImpactName(HapticImpact impact) {
  switch (impact) {
    case HapticImpact::Light:
      return "light";
    case HapticImpact::Medium:
      return "medium";
    case HapticImpact::Heavy:
      return "heavy";
  }
  return "unknown";
}

}  // namespace kp
