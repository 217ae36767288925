#pragma once

#include <string>

#include "core/Settings.h"

namespace kp {

// The name a stage goes by in the log and the analytics events: "stage_" + the
// stage entry's number + "_" + its pack's location in lower case (stage_7_city).
std::string LevelName(int stageNumber, Settings::LocationType location);

}  // namespace kp
