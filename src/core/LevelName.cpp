/*
 * Joins stage number and location; an unlisted location 7 gives stage_3_7.
 */
#include "core/LevelName.h"

#include "platform/text/Strings.h"

namespace kp {

std::string LevelName(int stageNumber, Settings::LocationType location) {
  return "stage_" + std::to_string(stageNumber) + "_" + ToLower(LocationTypeName(location));
}

}  // namespace kp
