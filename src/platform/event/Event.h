#pragma once

#include "platform/event/ListenerId.h"
#include "platform/event/ScopedListener.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace kp {

// A multicast callback list. Main thread only.
//
// Raise calls the listeners in the order they were added, with these rules when
// listeners change the event while it is being raised (from a listener or from
// anything a listener calls, including a nested Raise):
// - a listener added during a raise is not called by that raise (a later or nested
//   raise does call it);
// - a listener removed (or cleared) during a raise is not called afterwards, not even
//   by the raise in progress; a listener that removes itself finishes normally;
// - if the event itself is destroyed during a raise, the raise stops after the
//   listener that is running.
// Raising an event without listeners does nothing. A listener that throws leaves
// the event consistent; the exception reaches the caller of Raise.
template <typename... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Event() : listeners_(std::make_shared<Listeners>()) {}
  ~Event() { listeners_->Detach(); }
  // Listeners hold ids (and ScopedListeners hold links) into this very event, so it
  // is neither copied nor moved.
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Returns the new listener's id; an empty callback is a programmer error and
  // yields the null id.
  ListenerId Add(Callback callback) { return listeners_->Add(std::move(callback)); }
  // The same, removed again when the returned object is destroyed.
  [[nodiscard]] ScopedListener AddScoped(Callback callback) {
    ListenerId id = Add(std::move(callback));
    if (!id) {
      return {};
    }
    return ScopedListener(std::weak_ptr<detail::EventListeners>(listeners_), id);
  }

  // False when `id` names no current listener of this event.
  bool Remove(ListenerId id) { return listeners_->Remove(id); }
  void Clear() { listeners_->Clear(); }

  void Raise(Args... args) {
    // Keeps the list alive if a listener destroys this event.
    std::shared_ptr<Listeners> listeners = listeners_;
    listeners->Raise(args...);
  }
  void operator()(Args... args) { Raise(args...); }

  // Listeners that are currently registered (removed ones no longer count, even
  // during a raise).
  std::size_t Count() const { return listeners_->live; }
  bool Empty() const { return listeners_->live == 0; }

 private:
  class Listeners final : public detail::EventListeners {
   public:
    struct Entry {
      ListenerId id;
      Callback callback;
      bool removed = false;
    };

    // A deque so that adding during a raise never moves the callback being run.
    std::deque<Entry> entries;
    std::uint64_t nextId = 1;
    std::size_t live = 0;
    int raiseDepth = 0;
    bool hasRemoved = false;
    bool detached = false;

    ListenerId Add(Callback callback) {
      assert(callback && "Event::Add needs a callback");
      if (!callback || detached) {
        return {};
      }
      ListenerId id{nextId++};
      entries.push_back(Entry{id, std::move(callback)});
      ++live;
      return id;
    }

    bool Remove(ListenerId id) override {
      if (!id) {
        return false;
      }
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->id == id && !it->removed) {
          --live;
          if (raiseDepth == 0) {
            entries.erase(it);
          } else {
            it->removed = true;
            hasRemoved = true;
          }
          return true;
        }
      }
      return false;
    }

    void Clear() {
      live = 0;
      if (raiseDepth == 0) {
        entries.clear();
        return;
      }
      for (Entry& entry : entries) {
        entry.removed = true;
      }
      hasRemoved = true;
    }

    void Detach() {
      detached = true;
      Clear();
    }

    void Raise(Args&... args) {
      struct DepthGuard {
        Listeners& self;
        explicit DepthGuard(Listeners& listeners) : self(listeners) { ++self.raiseDepth; }
        ~DepthGuard() {
          if (--self.raiseDepth == 0 && self.hasRemoved) {
            std::erase_if(self.entries, [](const Entry& entry) { return entry.removed; });
            self.hasRemoved = false;
          }
        }
      } guard(*this);
      const std::size_t end = entries.size();
      for (std::size_t i = 0; i < end && !detached; ++i) {
        // Indices stay valid: nothing is erased while a raise runs.
        Entry& entry = entries[i];
        if (!entry.removed) {
          entry.callback(args...);
        }
      }
    }
  };

  std::shared_ptr<Listeners> listeners_;
};

}  // namespace kp
