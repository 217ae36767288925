#pragma once

#include <string>

namespace kp {

// The analytics events; for the ad events the member's name is the event's name.
// The numbers are the game's own (3 is unused).
enum class SendEventType {
  video_ads_available = 0,
  video_ads_started = 1,
  video_ads_watch = 2,
  rate_us = 4,
  level_start = 5,
  level_finish = 6,
  skin_unlock = 7,
};

// The member's name; a value outside the enumeration gives its number ("3").
std::string SendEventTypeName(SendEventType type);

}  // namespace kp
