#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace kp {

// One stored preference. The alternative is its type: a float never reads as an
// int and the other way round.
using PrefsValue = std::variant<std::int32_t, float, std::string>;

// The whole state of a store, ordered by key (bytewise), looked up by string_view.
using PrefsValues = std::map<std::string, PrefsValue, std::less<>>;

}  // namespace kp
