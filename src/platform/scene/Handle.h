#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/scene/Object.h"

namespace kp {

// A weak reference to a scene object, a component or an interface a component
// implements. It turns empty when the target is destroyed (Destroy, deferred or
// not, empties it at once). The only way to keep a reference past the frame in
// which it was looked up.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  // T must derive from Object, or use the two-argument form.
  Handle(T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
      if (target) {
        ptr_ = target;
        life_ = target->lifeToken();
      }
    } else {
      // An interface: the object that owns its lifetime is the dynamic type.
      if (auto* owner = dynamic_cast<const Object*>(target)) {
        ptr_ = target;
        life_ = owner->lifeToken();
      }
    }
  }
  Handle(T* target, const Object* owner) {
    if (target && owner) {
      ptr_ = target;
      life_ = owner->lifeToken();
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void Reset() {
    ptr_ = nullptr;
    life_.reset();
  }

  // Two handles are equal when they name the same target; two empty (or both
  // destroyed) handles are equal.
  template <class U>
  bool operator==(const Handle<U>& other) const {
    return static_cast<const void*>(get()) == static_cast<const void*>(other.get());
  }
  bool operator==(const T* other) const { return get() == other; }

  // Casts to a related type; empty when the target is not of that type.
  template <class U>
  Handle<U> As() const {
    Handle<U> out;
    if (auto* p = dynamic_cast<U*>(get())) {
      out.ptr_ = p;
      out.life_ = life_;
    }
    return out;
  }

 private:
  template <class U>
  friend class Handle;
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace kp
