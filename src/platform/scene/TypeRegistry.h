#pragma once

#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

// One registered component type: its authored name, how to make one and its
// field list. Made by TypeRegistry::Register.
class ComponentType {
 public:
  const std::string& name() const { return name_; }
  const std::type_info& type() const { return *type_; }
  const FieldListBase& fields() const { return *fields_; }
  uint32_t callbackMask() const { return callbackMask_; }

  // A new component attached to nothing: no callbacks, nothing to reach. The
  // loader reads fields into such instances to check a file once, so a
  // component's constructor and destructor must not assume it is attached.
  std::unique_ptr<Component> New() const { return make_(); }
  // Adds a new component to `object` with its compile-time callback mask; its
  // creation calls follow the object's state (none while under construction).
  Component* Create(SceneObject& object) const { return object.AttachComponent(make_(), callbackMask_); }

  // `target`, `from` and `to` must be of exactly this type (asserted; ignored otherwise).
  void ReadFields(FieldReader& object, Component& target) const;
  void CopyFields(const Component& from, Component& to, const FieldCopyContext& context) const;

 private:
  friend class TypeRegistry;

  std::string name_;
  const std::type_info* type_ = nullptr;
  const FieldListBase* fields_ = nullptr;
  uint32_t callbackMask_ = 0;
  std::unique_ptr<Component> (*make_)() = nullptr;
  // Component* -> the T* that the field list expects.
  void* (*cast_)(Component*) = nullptr;
};

// The component types that template and scene files may name. Each type
// registers once, explicitly, from a function of its layer (for instance
// RegisterPlatformComponents(TypeRegistry&)), never from static initialisers.
// The application owns the registry and hands it to its Assets; it must
// outlive every Assets that uses it. Register everything before loading files.
class TypeRegistry {
 public:
  TypeRegistry() = default;
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // C must be a default-constructible component. Its fields are those its
  // `static void Describe(FieldList<C>&)` lists (none without one). A name or
  // type registered twice is a programmer error: asserted, and the first kept.
  template <class C>
  const ComponentType& Register(std::string name) {
    static_assert(std::is_base_of_v<Component, C>, "only components are registered");
    static_assert(std::is_default_constructible_v<C>, "registered components are default-constructible");
    auto type = std::make_unique<ComponentType>();
    type->name_ = std::move(name);
    type->type_ = &typeid(C);
    type->fields_ = &FieldListOf<C>();
    type->callbackMask_ = ComponentCallbacksOf<C>();
    type->make_ = []() -> std::unique_ptr<Component> { return std::make_unique<C>(); };
    type->cast_ = [](Component* c) -> void* { return static_cast<C*>(c); };
    return Add(std::move(type));
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(const std::type_info& type) const;
  template <class C>
  const ComponentType* Find() const {
    return Find(typeid(C));
  }
  // The registered type of a live component (by its dynamic type), or null.
  const ComponentType* TypeOf(const Component& component) const { return Find(typeid(component)); }

  // Adds a component of the named type to `object`; null (with a warning) for an unknown name.
  Component* Create(std::string_view name, SceneObject& object) const;

  // The registered name of a type, else its demangled C++ name (for messages).
  std::string DisplayName(const std::type_info& type) const;

  // In registration order.
  const std::vector<std::unique_ptr<ComponentType>>& types() const { return types_; }

 private:
  const ComponentType& Add(std::unique_ptr<ComponentType> type);

  std::vector<std::unique_ptr<ComponentType>> types_;
  std::map<std::string, const ComponentType*, std::less<>> byName_;
  std::map<std::type_index, const ComponentType*> byType_;
};

}  // namespace kp
