#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace kp {

// What a method that a scene file may call takes (see FieldList::Method).
// The order matches the alternatives of MethodArgument.
enum class MethodParameter : uint8_t { None, Bool, Int, Float, String };

// The value handed to such a method; std::monostate for a method without one.
using MethodArgument = std::variant<std::monostate, bool, int32_t, float, std::string>;

inline MethodParameter ParameterOf(const MethodArgument& argument) {
  return static_cast<MethodParameter>(argument.index());
}

// "a boolean", "a whole number", ... for messages; "nothing" for None.
std::string_view DescribeParameter(MethodParameter parameter);

// The parameter kind of a value type: bool, int32_t, float and std::string
// have one; every other type is None (it cannot be authored as an argument).
template <class T>
constexpr MethodParameter MethodParameterOf() {
  if constexpr (std::is_same_v<T, bool>)
    return MethodParameter::Bool;
  else if constexpr (std::is_same_v<T, int32_t>)
    return MethodParameter::Int;
  else if constexpr (std::is_same_v<T, float>)
    return MethodParameter::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    return MethodParameter::String;
  else
    return MethodParameter::None;
}

// A parameter a scene can fill: one of those types, by value or by const reference.
template <class P>
concept MethodParameterType =
    MethodParameterOf<std::remove_cvref_t<P>>() != MethodParameter::None &&
    (std::is_same_v<P, std::remove_cvref_t<P>> || std::is_same_v<P, const std::remove_cvref_t<P>&>);

}  // namespace kp
