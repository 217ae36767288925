#pragma once

#include <string>

namespace kp {

// The kind of ad in an ad event; the member's name is the "ad_type" value.
enum class SendEventADType {
  rewarded = 1,
};

// The member's name; a value outside the enumeration gives its number ("0").
std::string SendEventADTypeName(SendEventADType type);

}  // namespace kp
