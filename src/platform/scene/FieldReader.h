#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace kp {

class Component;
class LayerTable;
class SceneObject;
class TypeRegistry;

// A non-owning reference to a callable, valid only during the call it is passed to.
template <class Signature>
class FieldCallback;

template <class R, class... Args>
class FieldCallback<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FieldCallback> && std::is_invocable_r_v<R, F&, Args...>)
  FieldCallback(F&& f)  // NOLINT(google-explicit-constructor): lambdas pass straight in
      : target_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* target, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(target))(std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

 private:
  void* target_;
  R (*call_)(void*, Args...);
};

// How a reference field (a Handle) takes its target. The loader resolves the
// authored reference and calls one of the setters on `slot`.
struct ReferenceSlot {
  void* slot = nullptr;
  // Handle<SceneObject> and Handle<Transform> name objects; every other
  // handle names a component (or an interface a component implements).
  bool wantsObject = false;
  // The reference must name one component: a component's id, or an object id
  // with "component" (an object id alone is an error rather than "its first
  // component that fits").
  bool namesOneComponent = false;
  // The handle's target type, for messages.
  const std::type_info* type = nullptr;
  void (*reset)(void* slot) = nullptr;
  void (*setObject)(void* slot, SceneObject* target) = nullptr;
  // False (and the slot untouched) when the component is not of the handle's type.
  bool (*setComponent)(void* slot, Component* target) = nullptr;
};

// One authored value being read, with its position in the file. The loader
// implements it over its file format; FieldTraits read through it.
//
// Errors stop the load: the first one is kept (naming the file, the JSON
// pointer of this value and what was expected) and later reads may be skipped
// once failed() is true. Warnings (unknown names) are logged and reading goes on.
class FieldReader {
 public:
  enum class Kind : uint8_t { Null, Boolean, Number, String, Array, Object };

  virtual ~FieldReader() = default;

  virtual Kind kind() const = 0;

  // Each reports "expected ..., found ..." and returns false when the value does not fit.
  virtual bool GetBool(bool& out) = 0;
  virtual bool GetNumber(double& out) = 0;
  // Whole numbers only: 3 and 3.0 fit, 2.5 does not.
  virtual bool GetInteger(int64_t& out) = 0;
  virtual bool GetString(std::string& out) = 0;

  // Elements of an array or members of an object; 0 for other kinds.
  virtual size_t size() const = 0;
  // Visits the elements of an array in order; reports and returns false for another kind.
  virtual bool ForEachElement(FieldCallback<void(size_t index, FieldReader& element)> visit) = 0;
  // Visits the members of an object; reports and returns false for another kind.
  virtual bool ForEachMember(FieldCallback<void(std::string_view name, FieldReader& member)> visit) = 0;
  // Visits member `name` of an object when it is there. False when it is
  // absent (nothing reported) or this is not an object (reported).
  virtual bool VisitMember(std::string_view name, FieldCallback<void(FieldReader& member)> visit) = 0;

  // Bad data at this value.
  virtual void Error(std::string_view message) = 0;
  virtual void Warning(std::string_view message) = 0;
  virtual bool failed() const = 0;
  // A short description of this value for messages: "a string", "2.5", "null".
  virtual std::string Found() const = 0;
  // Error("expected <what>, found <Found()>").
  void Expected(std::string_view what) { Error(std::string("expected ") + std::string(what) + ", found " + Found()); }

  // Reads {"ref": "<local id>"}, {"ref": "<object id>", "component": "<Type>"}
  // or null (an empty handle), resolving the id inside the file being read.
  virtual void ReadReference(const ReferenceSlot& slot) = 0;
  // Reads a resource path ("templates/enemy"); refuses paths that would leave
  // the assets root. null reads as an empty path.
  virtual void ReadAssetPath(std::string& out) = 0;
  // The project's layer names, for layer masks.
  virtual const LayerTable& layers() const = 0;
  // The component types of the file's project, to look up a referenced
  // component's methods.
  virtual const TypeRegistry& registry() const = 0;
};

// Keys that start with "//" are comments in authored objects and are skipped.
inline bool IsCommentKey(std::string_view key) { return key.size() >= 2 && key[0] == '/' && key[1] == '/'; }

}  // namespace kp
