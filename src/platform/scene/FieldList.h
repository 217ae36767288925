#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/scene/FieldTraits.h"
#include "platform/scene/MethodArgument.h"

namespace kp {

template <class T>
class FieldList;

// A type that lists its authored fields once:
//   struct StageData {
//     int stageNumber = 0;
//     std::string path;
//     static void Describe(FieldList<StageData>& f) { f.Field("stageNumber", &StageData::stageNumber).Field("path", &StageData::path); }
//   };
// Components do the same and register with the TypeRegistry; plain structs so
// described can be fields themselves (authored as an object). A component also
// lists the methods a scene file may bind to an event (see AuthoredEvent.h):
//   f.Method("FailNext", &UIFinish::FailNext);
template <class T>
concept Describable = requires(FieldList<T>& list) { T::Describe(list); };

// The type-erased side of a FieldList, for the loader and debug tools.
// `target`, `from` and `to` point at objects of the list's own type.
class FieldListBase {
 public:
  virtual ~FieldListBase() = default;

  virtual size_t size() const = 0;
  virtual std::string_view name(size_t index) const = 0;
  // The field with that name or alias; -1 for none.
  virtual int Find(std::string_view name) const = 0;
  virtual void ReadField(size_t index, FieldReader& value, void* target) const = 0;
  virtual void CopyAll(const void* from, void* to, const FieldCopyContext& context) const = 0;

  // Reads an authored object into `target`: each member sets the field of that
  // name; an unknown member gives a warning naming `owner` (a type name, may be
  // empty) and is skipped.
  void ReadObject(FieldReader& object, void* target, std::string_view owner) const;

  // Methods a scene may call, in the order listed.
  virtual size_t methodCount() const = 0;
  virtual std::string_view methodName(size_t index) const = 0;
  virtual MethodParameter methodParameter(size_t index) const = 0;
  // The method with that name; -1 for none.
  virtual int FindMethod(std::string_view name) const = 0;
  // Calls method `index` on `target`, which must be of the list's type, with an
  // argument of the method's parameter kind (both asserted; ignored otherwise).
  virtual void InvokeMethod(size_t index, Component& target, const MethodArgument& argument) const = 0;
  // "FailNext, CloseReviveScreen(bool)" for messages; empty without methods.
  std::string DescribeMethods() const;
};

template <class C>
class FieldList final : public FieldListBase {
 public:
  // `name` must outlive the list: pass a string literal.
  template <class F, class B>
    requires std::is_base_of_v<B, C>
  FieldList& Field(std::string_view name, F B::*member) {
    static_assert(!std::is_pointer_v<F>, "authored references are handles (Handle<T>), never raw pointers");
    assert(Find(name) < 0 && "field listed twice");
    Entry entry;
    entry.name = name;
    entry.read = [member](FieldReader& reader, C& target) { FieldTraits<F>::Read(reader, target.*member); };
    entry.copy = [member](const C& from, C& to, const FieldCopyContext& context) {
      CopyField(from.*member, to.*member, context);
    };
    entries_.push_back(std::move(entry));
    return *this;
  }

  // Another name the field declared last also answers to (kept when a field is renamed).
  FieldList& Alias(std::string_view oldName) {
    assert(!entries_.empty() && Find(oldName) < 0);
    if (!entries_.empty()) entries_.back().aliases.push_back(oldName);
    return *this;
  }

  // A method of a component that scene files may call from an authored event:
  // a member function (its result ignored) taking nothing, or one bool,
  // int32_t, float or std::string (by value or const&). `name` must outlive
  // the list: pass a string literal.
  template <class R, class B, class... P>
    requires std::is_base_of_v<B, C>
  FieldList& Method(std::string_view name, R (B::*method)(P...)) {
    return AddMethod<P...>(name, [method](C& target, P... args) { (target.*method)(std::forward<P>(args)...); });
  }
  template <class R, class B, class... P>
    requires std::is_base_of_v<B, C>
  FieldList& Method(std::string_view name, R (B::*method)(P...) const) {
    return AddMethod<P...>(name, [method](C& target, P... args) { (target.*method)(std::forward<P>(args)...); });
  }

  // The fields (and methods) that base class B describes, for a C derived from B.
  template <class B>
    requires(std::is_base_of_v<B, C> && !std::is_same_v<B, C> && Describable<B>)
  FieldList& Inherit();

  size_t size() const override { return entries_.size(); }
  std::string_view name(size_t index) const override { return entries_[index].name; }
  int Find(std::string_view name) const override {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].name == name) return static_cast<int>(i);
      for (std::string_view alias : entries_[i].aliases)
        if (alias == name) return static_cast<int>(i);
    }
    return -1;
  }
  void ReadField(size_t index, FieldReader& value, void* target) const override {
    entries_[index].read(value, *static_cast<C*>(target));
  }
  void CopyAll(const void* from, void* to, const FieldCopyContext& context) const override {
    for (const Entry& e : entries_) e.copy(*static_cast<const C*>(from), *static_cast<C*>(to), context);
  }

  size_t methodCount() const override { return methods_.size(); }
  std::string_view methodName(size_t index) const override { return methods_[index].name; }
  MethodParameter methodParameter(size_t index) const override { return methods_[index].parameter; }
  int FindMethod(std::string_view name) const override {
    for (size_t i = 0; i < methods_.size(); ++i)
      if (methods_[i].name == name) return static_cast<int>(i);
    return -1;
  }
  void InvokeMethod(size_t index, Component& target, const MethodArgument& argument) const override {
    if constexpr (std::is_base_of_v<Component, C>) {
      auto* self = dynamic_cast<C*>(&target);
      assert(self && index < methods_.size() && ParameterOf(argument) == methods_[index].parameter);
      if (!self || index >= methods_.size() || ParameterOf(argument) != methods_[index].parameter) return;
      methods_[index].invoke(*self, argument);
    } else {
      assert(false && "only components have methods");
    }
  }

  void Read(FieldReader& object, C& target, std::string_view owner = {}) const { ReadObject(object, &target, owner); }
  void Copy(const C& from, C& to, const FieldCopyContext& context) const { CopyAll(&from, &to, context); }

 private:
  template <class>
  friend class FieldList;

  struct Entry {
    std::string_view name;
    std::vector<std::string_view> aliases;
    std::function<void(FieldReader&, C&)> read;
    std::function<void(const C&, C&, const FieldCopyContext&)> copy;
  };
  struct MethodEntry {
    std::string_view name;
    MethodParameter parameter = MethodParameter::None;
    // The argument's alternative matches `parameter` (checked by InvokeMethod).
    std::function<void(C&, const MethodArgument&)> invoke;
  };

  template <class... P, class Call>
  FieldList& AddMethod(std::string_view name, Call call) {
    static_assert(std::is_base_of_v<Component, C>, "only components have methods a scene may call");
    static_assert(sizeof...(P) <= 1, "a scene calls methods that take nothing or one value");
    assert(FindMethod(name) < 0 && "method listed twice");
    MethodEntry entry;
    entry.name = name;
    if constexpr (sizeof...(P) == 0) {
      entry.invoke = [call](C& target, const MethodArgument&) { call(target); };
    } else {
      using Parameter = std::tuple_element_t<0, std::tuple<P...>>;
      static_assert(MethodParameterType<Parameter>,
                    "a method a scene calls takes bool, int32_t, float or std::string, by value or const&");
      using Value = std::remove_cvref_t<Parameter>;
      entry.parameter = MethodParameterOf<Value>();
      entry.invoke = [call](C& target, const MethodArgument& argument) { call(target, std::get<Value>(argument)); };
    }
    methods_.push_back(std::move(entry));
    return *this;
  }

  std::vector<Entry> entries_;
  std::vector<MethodEntry> methods_;
};

// The fields T lists in its Describe (none when it has no Describe), built once.
template <class T>
const FieldList<T>& FieldListOf() {
  static const FieldList<T> list = [] {
    FieldList<T> l;
    if constexpr (Describable<T>) T::Describe(l);
    return l;
  }();
  return list;
}

template <class C>
template <class B>
  requires(std::is_base_of_v<B, C> && !std::is_same_v<B, C> && Describable<B>)
FieldList<C>& FieldList<C>::Inherit() {
  for (const auto& base : FieldListOf<B>().entries_) {
    assert(Find(base.name) < 0 && "field listed twice");
    Entry entry;
    entry.name = base.name;
    entry.aliases = base.aliases;
    entry.read = [read = base.read](FieldReader& reader, C& target) { read(reader, static_cast<B&>(target)); };
    entry.copy = [copy = base.copy](const C& from, C& to, const FieldCopyContext& context) {
      copy(static_cast<const B&>(from), static_cast<B&>(to), context);
    };
    entries_.push_back(std::move(entry));
  }
  for (const auto& base : FieldListOf<B>().methods_) {
    assert(FindMethod(base.name) < 0 && "method listed twice");
    MethodEntry entry;
    entry.name = base.name;
    entry.parameter = base.parameter;
    entry.invoke = [invoke = base.invoke](C& target, const MethodArgument& argument) {
      invoke(static_cast<B&>(target), argument);
    };
    methods_.push_back(std::move(entry));
  }
  return *this;
}

// Copies every described field of `from` into `to` (what a component's
// "copy of" another does). With a context, references are redirected as it says.
template <class T>
void CopyFields(const T& from, T& to, const FieldCopyContext& context = FieldCopyContext{}) {
  FieldListOf<T>().Copy(from, to, context);
}

// Designer structs: authored as an object of their described fields; copied
// whole, then field by field so that references follow a clone.
template <class S>
  requires(Describable<S> && !std::is_base_of_v<Component, S>)
struct FieldTraits<S> {
  static void Read(FieldReader& r, S& v) { FieldListOf<S>().Read(r, v); }
  static void Copy(const S& from, S& to, const FieldCopyContext& context) {
    to = from;
    FieldListOf<S>().Copy(from, to, context);
  }
};

}  // namespace kp
