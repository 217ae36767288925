#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace kp {

namespace component_cast_detail {

constexpr std::ptrdiff_t kNoMatch = PTRDIFF_MIN;

// Open addressing on the type_info address; grows at half full. A handful of
// component classes per asked type, so the table stays in a cache line or two.
class OffsetTable {
 public:
  // The slot for `type`, and whether it was just made (its offset unknown).
  std::ptrdiff_t* Find(const std::type_info* type, bool& fresh) {
    if (slots_.empty()) slots_.resize(16);
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(type) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.type == type) {
        fresh = false;
        return &s.offset;
      }
      if (!s.type) {
        if (2 * (used_ + 1) > slots_.size()) {
          Grow();
          return Find(type, fresh);
        }
        ++used_;
        s.type = type;
        s.offset = kNoMatch;
        fresh = true;
        return &s.offset;
      }
    }
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = kNoMatch;
  };
  static size_t Hash(const std::type_info* type) {
    const auto v = reinterpret_cast<std::uintptr_t>(type);
    return static_cast<size_t>((v >> 4) ^ (v >> 12));
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.size() * 2);
    used_ = 0;
    for (const Slot& s : old) {
      if (!s.type) continue;
      bool fresh = false;
      *Find(s.type, fresh) = s.offset;
    }
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace component_cast_detail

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
  thread_local component_cast_detail::OffsetTable offsets;
  bool fresh = false;
  std::ptrdiff_t* offset = offsets.Find(&typeid(*component), fresh);
  auto* bytes = reinterpret_cast<const volatile char*>(component);
  if (fresh) {
    if (T* t = dynamic_cast<T*>(component)) *offset = reinterpret_cast<const volatile char*>(t) - bytes;
  }
  if (*offset == component_cast_detail::kNoMatch) return nullptr;
  return reinterpret_cast<T*>(const_cast<char*>(bytes + *offset));
}

}  // namespace kp
