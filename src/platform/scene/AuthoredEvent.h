#pragma once

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/event/Event.h"
#include "platform/scene/FieldTraits.h"
#include "platform/scene/Handle.h"
#include "platform/scene/MethodArgument.h"
#include "platform/scene/Object.h"

namespace kp {

class FieldListBase;

// One call a scene file binds to an event: a method the target's type lists
// (FieldList::Method), given a constant, the event's own value, or nothing.
struct PersistentCall {
  Handle<Component> target;
  // The target type's list, which holds the method.
  const FieldListBase* methods = nullptr;
  size_t method = 0;
  // The constant; std::monostate when the method takes nothing or the event's value.
  MethodArgument argument;
  bool passesEventValue = false;

  // Calls the method; does nothing once the target is destroyed.
  void Invoke(const MethodArgument& eventValue) const;
};

// An Event whose listeners a scene file may also author, as a list of calls:
//   "onClick": [{"target": {"ref": "finish", "component": "UIFinish"}, "method": "FailNext"},
//               {"target": {"ref": "revive", "component": "UIReviveScreen"},
//                "method": "CloseReviveScreen", "argument": true}]
// A call without "argument" to a method taking one value passes the event's
// own argument, which must then be of that kind (a bool, int32_t, float or
// string event); a method without parameters fits every event.
//
// Raise runs the authored calls first, in authored order, then the run-time
// listeners by the rules of Event. Add, Remove, Clear and Count concern the
// run-time listeners only. Raise through this type: an Event& to it raises
// the run-time listeners alone.
template <class... Args>
class AuthoredEvent : public Event<Args...> {
 public:
  // The kind of value the event hands on to a call without "argument".
  static constexpr MethodParameter kValue = [] {
    if constexpr (sizeof...(Args) == 1)
      return MethodParameterOf<std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>>();
    else
      return MethodParameter::None;
  }();

  AuthoredEvent() = default;
  ~AuthoredEvent() { life_->alive = false; }

  void Raise(Args... args) {
    if (!calls_->empty()) {
      // Held so that a call may replace the calls or destroy this event.
      std::shared_ptr<const std::vector<PersistentCall>> calls = calls_;
      std::shared_ptr<LifeToken> life = life_;
      MethodArgument value;
      if constexpr (kValue != MethodParameter::None) value.emplace<static_cast<size_t>(kValue)>(args...);
      for (const PersistentCall& call : *calls) {
        if (!life->alive) return;
        call.Invoke(value);
      }
      if (!life->alive) return;
    }
    Event<Args...>::Raise(args...);
  }
  void operator()(Args... args) { Raise(args...); }

  const std::vector<PersistentCall>& calls() const { return *calls_; }
  void SetCalls(std::vector<PersistentCall> calls) {
    calls_ = std::make_shared<const std::vector<PersistentCall>>(std::move(calls));
  }

 private:
  std::shared_ptr<const std::vector<PersistentCall>> calls_ = std::make_shared<const std::vector<PersistentCall>>();
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

namespace field {
// Reads an array of calls for an event handing on `eventValue`; false (and
// `out` untouched) on error. Calls whose target is of an unknown type are left
// out with the loader's warning.
bool ReadPersistentCalls(FieldReader& reader, std::vector<PersistentCall>& out, MethodParameter eventValue);
// Calls that point into a cloned tree point at the clones.
std::vector<PersistentCall> CopyPersistentCalls(const std::vector<PersistentCall>& from,
                                                const FieldCopyContext& context);
}  // namespace field

// The authored calls; a copy gets the original's calls (redirected as handles
// are), never its run-time listeners.
template <class... Args>
struct FieldTraits<AuthoredEvent<Args...>> {
  static void Read(FieldReader& r, AuthoredEvent<Args...>& v) {
    std::vector<PersistentCall> calls;
    if (field::ReadPersistentCalls(r, calls, AuthoredEvent<Args...>::kValue)) v.SetCalls(std::move(calls));
  }
  static void Copy(const AuthoredEvent<Args...>& from, AuthoredEvent<Args...>& to, const FieldCopyContext& context) {
    to.SetCalls(field::CopyPersistentCalls(from.calls(), context));
  }
};

}  // namespace kp
