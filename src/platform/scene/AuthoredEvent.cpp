/*
 * Reads the calls a scene file binds to an event, copies them for cloned trees and runs them.
 * Reading checks each call in a fixed order: target, then method on the target's type, then
 * argument against the method's parameter. Each step needs the result of the one before. What
 * survives is a PersistentCall holding a handle, the type's method list and an index into it,
 * which Invoke uses without looking up names again.
 */
#include "platform/scene/AuthoredEvent.h"

#include <cassert>
#include <limits>
#include <string>

#include "platform/log/Log.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

// A default-constructed call has no method list and does nothing here, just like one whose target
// is gone. `method` is an index that has meaning only within `methods`, so the two must be set
// together.
void PersistentCall::Invoke(const MethodArgument& eventValue) const {
  Component* component = target.get();
  if (!component || !methods) return;
  methods->InvokeMethod(method, *component, passesEventValue ? eventValue : argument);
}

namespace field {

namespace {

using Kind = FieldReader::Kind;

constexpr const char* kCallForm = "a call {\"target\": {\"ref\": \"<object id>\", \"component\": \"<Type>\"}, \"method\": \"<name>\"}";

// Tells whether a JSON value of this kind can be read as the parameter. Int and Float both accept
// any number; the limits of an Int are left to ReadInteger in ReadArgument.
bool Fits(Kind kind, MethodParameter parameter) {
  switch (parameter) {
    case MethodParameter::None:
      return false;
    case MethodParameter::Bool:
      return kind == Kind::Boolean;
    case MethodParameter::Int:
    case MethodParameter::Float:
      return kind == Kind::Number;
    case MethodParameter::String:
      return kind == Kind::String;
  }
  return false;
}

// The constant `argument` for a method taking `parameter`; false when it does not fit.
bool ReadArgument(FieldReader& reader, MethodParameter parameter, std::string_view method, MethodArgument& out) {
  // Handled before the kind check, since Fits refuses every kind for None and the message would
  // then ask for a value instead of saying that none is wanted.
  if (parameter == MethodParameter::None) {
    reader.Error(fmt::format("expected no \"argument\": {} takes none", method));
    return false;
  }
  if (!Fits(reader.kind(), parameter)) {
    reader.Expected(fmt::format("{} for {}", DescribeParameter(parameter), method));
    return false;
  }
  switch (parameter) {
    case MethodParameter::Bool: {
      bool value = false;
      if (reader.GetBool(value)) out = value;
      break;
    }
    case MethodParameter::Int: {
      int64_t value = 0;
      // Read as 64 bits with the int32_t limits passed along, so the cast below cannot change the
      // value. The cast also makes `out` hold an int32_t rather than another number type.
      ReadInteger(reader, value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
      if (!reader.failed()) out = static_cast<int32_t>(value);
      break;
    }
    case MethodParameter::Float: {
      float value = 0;
      ReadFloat(reader, value);
      if (!reader.failed()) out = value;
      break;
    }
    case MethodParameter::String: {
      std::string value;
      if (reader.GetString(value)) out = std::move(value);
      break;
    }
    case MethodParameter::None:
      break;
  }
  return !reader.failed();
}

// One element of the array; false when it gives no call (an error, or a
// target of an unknown type, which the loader has warned about).
bool ReadCall(FieldReader& reader, MethodParameter eventValue, PersistentCall& call) {
  if (reader.kind() != Kind::Object) {
    reader.Expected(kCallForm);
    return false;
  }
  // An unknown key only warns and the call is still read; comment keys are passed over silently.
  reader.ForEachMember([&](std::string_view name, FieldReader& member) {
    if (reader.failed() || IsCommentKey(name) || name == "target" || name == "method" || name == "argument") return;
    member.Warning(fmt::format("unknown key '{}' in a call", name));
  });
  if (reader.failed()) return false;

  // Members are read target first, whatever their order: the method is
  // looked up on the target's type, the argument checked against the method.
  Component* target = nullptr;
  // Set when reading the reference leaves `target` null without an error. The call is then
  // dropped, but the reader has not failed, so the other calls in the array are kept.
  bool unknownType = false;
  const bool hasTarget = reader.VisitMember("target", [&](FieldReader& member) {
    if (member.kind() == Kind::Null) {
      member.Expected("the component to call {\"ref\": \"<object id>\", \"component\": \"<Type>\"}");
      return;
    }
    ReferenceSlot slot;
    // The slot holds the address of the local `target`, and the two lambdas cast it back to
    // Component**. ReadReference has to fill it before returning, because `target` is tested right
    // after and dereferenced further down.
    slot.slot = &target;
    slot.type = &typeid(Component);
    slot.namesOneComponent = true;
    slot.reset = [](void* p) { *static_cast<Component**>(p) = nullptr; };
    slot.setComponent = [](void* p, Component* c) -> bool {
      *static_cast<Component**>(p) = c;
      return true;
    };
    member.ReadReference(slot);
    unknownType = !member.failed() && !target;
  });
  if (reader.failed() || unknownType) return false;
  if (!hasTarget) {
    reader.Error(fmt::format("expected {}; \"target\" is missing", kCallForm));
    return false;
  }
  const ComponentType* type = reader.registry().TypeOf(*target);
  assert(type && "the loader hands over registered components only");
  if (!type) return false;

  std::string label;
  const bool hasMethod = reader.VisitMember("method", [&](FieldReader& member) {
    std::string name;
    if (!member.GetString(name)) return;
    // A negative index means no such method, so it is tested before the cast to size_t, which
    // would turn it into a huge index.
    const int index = type->fields().FindMethod(name);
    if (index < 0) {
      const std::string methods = type->fields().DescribeMethods();
      if (methods.empty())
        member.Error(fmt::format("expected a method of {}, found '{}'; {} has no methods a scene may call",
                                 type->name(), name, type->name()));
      else
        member.Error(fmt::format("expected a method of {} (one of {}), found '{}'", type->name(), methods, name));
      return;
    }
    call.method = static_cast<size_t>(index);
    label = type->name() + "." + name;
  });
  if (reader.failed()) return false;
  if (!hasMethod) {
    reader.Error(fmt::format("expected {}; \"method\" is missing", kCallForm));
    return false;
  }

  const MethodParameter parameter = type->fields().methodParameter(call.method);
  const bool hasArgument = reader.VisitMember(
      "argument", [&](FieldReader& member) { ReadArgument(member, parameter, label, call.argument); });
  if (reader.failed()) return false;
  // Without a constant, the method must take exactly the kind the event hands on, with no
  // conversion: a bool event fits a Bool method, but an int32_t event bound to a Float method is
  // an error. A method taking nothing skips this, leaving `argument` empty and passesEventValue
  // false.
  if (!hasArgument && parameter != MethodParameter::None) {
    if (parameter != eventValue) {
      if (eventValue == MethodParameter::None)
        reader.Error(fmt::format("expected an \"argument\" ({}) for {}: this event hands on no value",
                                 DescribeParameter(parameter), label));
      else
        reader.Error(fmt::format("expected an \"argument\" ({}) for {}: this event hands on {}",
                                 DescribeParameter(parameter), label, DescribeParameter(eventValue)));
      return false;
    }
    call.passesEventValue = true;
  }
  call.target = Handle<Component>(target);
  // Points into the registered type rather than copying its list, so the type must outlive the
  // call.
  call.methods = &type->fields();
  return true;
}

}  // namespace

// A null value is valid and empties the list. Otherwise calls gather in a local vector that
// replaces `out` only if no element failed. For example, of three calls whose second has a target
// of unknown type, two are stored; if the second has a misspelled method, the third is not read
// and nothing is stored.
bool ReadPersistentCalls(FieldReader& reader, std::vector<PersistentCall>& out, MethodParameter eventValue) {
  if (reader.kind() == Kind::Null) {
    out.clear();
    return true;
  }
  if (reader.kind() != Kind::Array) {
    reader.Expected(fmt::format("an array of calls, each {}", kCallForm));
    return false;
  }
  std::vector<PersistentCall> calls;
  reader.ForEachElement([&](size_t, FieldReader& element) {
    if (reader.failed()) return;
    PersistentCall call;
    if (ReadCall(element, eventValue, call)) calls.push_back(std::move(call));
  });
  if (reader.failed()) return false;
  out = std::move(calls);
  return true;
}

std::vector<PersistentCall> CopyPersistentCalls(const std::vector<PersistentCall>& from,
                                                const FieldCopyContext& context) {
  // The plain copy carries over the method, argument and flags, which are the same for a clone.
  // Only the targets then go through CopyField, which needs the context to redirect them.
  std::vector<PersistentCall> out = from;
  for (size_t i = 0; i < from.size(); ++i) CopyField(from[i].target, out[i].target, context);
  return out;
}

}  // namespace field

}  // namespace kp
