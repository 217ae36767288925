#pragma once

#include "platform/event/ListenerId.h"

#include <memory>
#include <utility>

namespace kp {

namespace detail {
// What a ScopedListener needs of an event, whatever the event's arguments.
class EventListeners {
 public:
  virtual ~EventListeners() = default;
  virtual bool Remove(ListenerId id) = 0;
};
}  // namespace detail

// Removes its listener when destroyed or reset. It may outlive the event: then it
// does nothing. Move-only; keep several in a std::vector.
class ScopedListener {
 public:
  ScopedListener() = default;
  ScopedListener(std::weak_ptr<detail::EventListeners> event, ListenerId id)
      : event_(std::move(event)), id_(id) {}
  ~ScopedListener() { Reset(); }

  ScopedListener(ScopedListener&& other) noexcept
      : event_(std::move(other.event_)), id_(std::exchange(other.id_, ListenerId{})) {}
  ScopedListener& operator=(ScopedListener&& other) noexcept {
    if (this != &other) {
      Reset();
      event_ = std::move(other.event_);
      id_ = std::exchange(other.id_, ListenerId{});
    }
    return *this;
  }
  ScopedListener(const ScopedListener&) = delete;
  ScopedListener& operator=(const ScopedListener&) = delete;

  // Removes the listener now (if the event still exists and still has it).
  void Reset() {
    if (auto event = event_.lock()) {
      event->Remove(id_);
    }
    event_.reset();
    id_ = ListenerId{};
  }

  // Lets the listener live on with the event; returns its id.
  ListenerId Release() {
    event_.reset();
    return std::exchange(id_, ListenerId{});
  }

  ListenerId Id() const { return id_; }
  // True while this object will remove a listener on destruction.
  bool Active() const { return static_cast<bool>(id_) && !event_.expired(); }

 private:
  std::weak_ptr<detail::EventListeners> event_;
  ListenerId id_;
};

}  // namespace kp
