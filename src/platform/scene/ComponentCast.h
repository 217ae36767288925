#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

namespace kp {

// dynamic_cast<T*>(component), remembered per dynamic class. For one
// most-derived class the way to T is always the same offset, or none, so only
// the first component of each class pays for the cast; scene queries walk
// thousands of components a frame, and a failed cast compares type names all
// the way up the hierarchy. The table is per thread. `Base` is the static type
// of `component` (Component, possibly const).
template <class T, class Base>
T* ComponentCast(Base* component) {
  static_assert(std::is_polymorphic_v<Base>);
  if (!component) return nullptr;
  constexpr std::ptrdiff_t kNoMatch = PTRDIFF_MIN;
  thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
  const std::type_info* type = &typeid(*component);
  auto [it, fresh] = offsets.try_emplace(type, kNoMatch);
  auto* bytes = reinterpret_cast<const volatile char*>(component);
  if (fresh) {
    if (T* t = dynamic_cast<T*>(component)) it->second = reinterpret_cast<const volatile char*>(t) - bytes;
  }
  if (it->second == kNoMatch) return nullptr;
  return reinterpret_cast<T*>(const_cast<char*>(bytes + it->second));
}

}  // namespace kp
