#pragma once

#include "platform/scene/Component.h"

namespace kp {

// Marks the root object of every stage template. The catalogue finds the
// created stage through it.
class Stage : public Component {};

}  // namespace kp
