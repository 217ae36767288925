#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldReader.h"
#include "platform/scene/Handle.h"

// How one authored value type is read from a file and copied between objects.
//
// Supported out of the box (the authored forms in brackets):
//   bool; every integer type [whole number]; float, double [number, or the
//   strings "Infinity" / "-Infinity"]; std::string;
//   Vec2, Vec3 [[x, y(, z)] or {"x":..}]; Quat [Euler degrees [x, y, z], or
//   {"x","y","z","w"}]; Color [[r, g, b(, a)] in 0..1, "#rrggbb", "#rrggbbaa",
//   or {"r","g","b"(,"a")}];
//   enums [the integer; and the member's name when the enum has EnumNames];
//   std::vector<T> of any supported T [array; replaces the whole vector];
//   designer structs with `static void Describe(FieldList<S>&)` [object, see FieldList.h];
//   AnimationCurve [{"keys": [[time, value(, inTangent, outTangent)] or
//   {"time":..}, ...], "preWrapMode", "postWrapMode"} or just the keys array];
//   Gradient [{"colorKeys": [{"color":.., "time":..}], "alphaKeys": [{"alpha":.., "time":..}], "mode"}];
//   Handle<SceneObject>, Handle<Transform>, Handle<C> for components and
//   interfaces [{"ref": id} or {"ref": objectId, "component": "Type"} or null];
//   asset references by path (assets/AssetRef.h);
//   LayerMask, which is uint32_t [the bits as a whole number, or a list of layer
//   names: any uint32_t field accepts the list].
// Raw pointers are never authored fields: references are handles.
//
// To support another type T, specialise FieldTraits<T> with
//   static void Read(FieldReader&, T&);                        // leave T unchanged on error
//   static void Copy(const T&, T&, const FieldCopyContext&);   // optional; plain assignment otherwise

namespace kp {

class AnimationCurve;
class Gradient;
struct Keyframe;

// Copying fields from one live object to another (cloning a tree): references
// into the cloned tree are redirected to the clones.
class FieldCopyContext {
 public:
  virtual ~FieldCopyContext() = default;
  // The clone of `original` when it lies inside the tree being cloned, else `original`.
  virtual Object* Map(Object* original) const { return original; }
};

template <class T>
inline constexpr bool kAlwaysFalse = false;

template <class T>
struct FieldTraits {
  static_assert(kAlwaysFalse<T>,
                "this type cannot be an authored field: use a supported type, give the struct a static "
                "Describe(FieldList<S>&), or specialise FieldTraits");
};

template <class T>
concept HasFieldCopy = requires(const T& from, T& to, const FieldCopyContext& context) {
  FieldTraits<T>::Copy(from, to, context);
};

template <class T>
void CopyField(const T& from, T& to, const FieldCopyContext& context) {
  if constexpr (HasFieldCopy<T>)
    FieldTraits<T>::Copy(from, to, context);
  else
    to = from;
}

// Readers of the basic types (TypeRegistry.cpp).
namespace field {
void ReadBool(FieldReader& reader, bool& out);
void ReadInteger(FieldReader& reader, int64_t& out, int64_t min, int64_t max);
// A whole number of 32 bits, or a list of layer names (a layer mask).
void ReadMaskOrInteger(FieldReader& reader, uint32_t& out);
void ReadFloat(FieldReader& reader, float& out);
void ReadDouble(FieldReader& reader, double& out);
void ReadString(FieldReader& reader, std::string& out);
void ReadVec2(FieldReader& reader, Vec2& out);
void ReadVec3(FieldReader& reader, Vec3& out);
void ReadQuat(FieldReader& reader, Quat& out);
void ReadColor(FieldReader& reader, Color& out);
void ReadKeyframe(FieldReader& reader, Keyframe& out);
void ReadCurve(FieldReader& reader, AnimationCurve& out);
void ReadGradient(FieldReader& reader, Gradient& out);

struct EnumEntry {
  std::string_view name;
  int64_t value;
};
// A member name from `entries`, or a whole number (a number that names no
// member gives a warning and leaves `out` unchanged).
void ReadEnum(FieldReader& reader, int64_t& out, const EnumEntry* entries, size_t count, int64_t min, int64_t max);

void SetObjectHandle(void* slot, SceneObject* target);
void SetTransformHandle(void* slot, SceneObject* target);

// The largest value of integer type T that an int64_t holds.
template <class T>
constexpr int64_t ClampedMax() {
  constexpr auto kInt64Max = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  return static_cast<uint64_t>(std::numeric_limits<T>::max()) > kInt64Max
             ? std::numeric_limits<int64_t>::max()
             : static_cast<int64_t>(std::numeric_limits<T>::max());
}
}  // namespace field

template <>
struct FieldTraits<bool> {
  static void Read(FieldReader& r, bool& v) { field::ReadBool(r, v); }
};

template <std::integral T>
  requires(!std::is_same_v<T, bool>)
struct FieldTraits<T> {
  static void Read(FieldReader& r, T& v) {
    if constexpr (std::is_same_v<T, uint32_t>) {
      field::ReadMaskOrInteger(r, v);
    } else {
      constexpr int64_t kMin = static_cast<int64_t>(std::numeric_limits<T>::min());
      constexpr int64_t kMax = field::ClampedMax<T>();
      int64_t value = static_cast<int64_t>(v);
      field::ReadInteger(r, value, kMin, kMax);
      v = static_cast<T>(value);
    }
  }
};

template <>
struct FieldTraits<float> {
  static void Read(FieldReader& r, float& v) { field::ReadFloat(r, v); }
};
template <>
struct FieldTraits<double> {
  static void Read(FieldReader& r, double& v) { field::ReadDouble(r, v); }
};
template <>
struct FieldTraits<std::string> {
  static void Read(FieldReader& r, std::string& v) { field::ReadString(r, v); }
};
template <>
struct FieldTraits<Vec2> {
  static void Read(FieldReader& r, Vec2& v) { field::ReadVec2(r, v); }
};
template <>
struct FieldTraits<Vec3> {
  static void Read(FieldReader& r, Vec3& v) { field::ReadVec3(r, v); }
};
template <>
struct FieldTraits<Quat> {
  static void Read(FieldReader& r, Quat& v) { field::ReadQuat(r, v); }
};
template <>
struct FieldTraits<Color> {
  static void Read(FieldReader& r, Color& v) { field::ReadColor(r, v); }
};
template <>
struct FieldTraits<Keyframe> {
  static void Read(FieldReader& r, Keyframe& v) { field::ReadKeyframe(r, v); }
};
template <>
struct FieldTraits<AnimationCurve> {
  static void Read(FieldReader& r, AnimationCurve& v) { field::ReadCurve(r, v); }
};
template <>
struct FieldTraits<Gradient> {
  static void Read(FieldReader& r, Gradient& v) { field::ReadGradient(r, v); }
};

// --- Enums. An enum is read by member name when a function EnumNames(E),
// found by argument-dependent lookup, returns a range of EnumName<E>:
//   enum class OutType { Mix = 0, Repeat = 1 };
//   constexpr std::array<EnumName<OutType>, 2> EnumNames(OutType) {
//     return {{{"Mix", OutType::Mix}, {"Repeat", OutType::Repeat}}};
//   }
// (for an enum nested in a class, declare it as a friend of that class).
template <class E>
struct EnumName {
  std::string_view name;
  E value;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames(E{}); };

template <class E>
  requires std::is_enum_v<E>
struct FieldTraits<E> {
  using Underlying = std::underlying_type_t<E>;
  static void Read(FieldReader& r, E& v) {
    constexpr int64_t kMin = static_cast<int64_t>(std::numeric_limits<Underlying>::min());
    constexpr int64_t kMax = field::ClampedMax<Underlying>();
    int64_t value = static_cast<int64_t>(v);
    if constexpr (NamedEnum<E>) {
      static const std::vector<field::EnumEntry> table = [] {
        std::vector<field::EnumEntry> out;
        for (const auto& entry : EnumNames(E{})) out.push_back({entry.name, static_cast<int64_t>(entry.value)});
        return out;
      }();
      field::ReadEnum(r, value, table.data(), table.size(), kMin, kMax);
    } else {
      field::ReadInteger(r, value, kMin, kMax);
    }
    v = static_cast<E>(value);
  }
};

// --- Vectors: the authored array replaces the whole vector.
template <class T>
struct FieldTraits<std::vector<T>> {
  static void Read(FieldReader& r, std::vector<T>& v) {
    if (r.kind() != FieldReader::Kind::Array) {
      r.Expected("an array");
      return;
    }
    std::vector<T> out;
    out.reserve(r.size());
    r.ForEachElement([&](size_t, FieldReader& element) {
      if (r.failed()) return;
      T item{};
      FieldTraits<T>::Read(element, item);
      out.push_back(std::move(item));
    });
    if (!r.failed()) v = std::move(out);
  }
  static void Copy(const std::vector<T>& from, std::vector<T>& to, const FieldCopyContext& context)
    requires HasFieldCopy<T>
  {
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) CopyField(from[i], to[i], context);
  }
};

// --- Handles: references to objects and components of the same file.
namespace field {
template <class T>
Object* OwnerOf(T* target) {
  if constexpr (std::is_same_v<T, Transform>)
    return target->gameObject();
  else if constexpr (std::is_base_of_v<Object, T>)
    return target;
  else
    return dynamic_cast<Object*>(target);
}

template <class T>
Handle<T> HandleFromObject(Object* object) {
  if (!object) return {};
  if constexpr (std::is_same_v<T, Transform>) {
    auto* owner = static_cast<SceneObject*>(object);
    return Handle<Transform>(owner->transform(), owner);
  } else {
    return Handle<T>(dynamic_cast<T*>(object), object);
  }
}
}  // namespace field

template <class T>
struct FieldTraits<Handle<T>> {
  static constexpr bool kNamesObject = std::is_same_v<T, SceneObject> || std::is_same_v<T, Transform>;

  static void Read(FieldReader& r, Handle<T>& v) {
    ReferenceSlot slot;
    slot.slot = &v;
    slot.type = &typeid(T);
    slot.reset = [](void* p) { static_cast<Handle<T>*>(p)->Reset(); };
    if constexpr (kNamesObject) {
      slot.wantsObject = true;
      if constexpr (std::is_same_v<T, Transform>)
        slot.setObject = &field::SetTransformHandle;
      else
        slot.setObject = &field::SetObjectHandle;
    } else {
      slot.setComponent = [](void* p, Component* c) -> bool {
        T* target = dynamic_cast<T*>(c);
        if (!target) return false;
        *static_cast<Handle<T>*>(p) = Handle<T>(target, c);
        return true;
      };
    }
    r.ReadReference(slot);
  }

  static void Copy(const Handle<T>& from, Handle<T>& to, const FieldCopyContext& context) {
    T* target = from.get();
    if (!target) {
      to.Reset();
      return;
    }
    Object* owner = field::OwnerOf(target);
    Object* mapped = context.Map(owner);
    to = mapped == owner ? from : field::HandleFromObject<T>(mapped);
  }
};

template <class... Args>
class Event;
template <class... Args>
struct FieldTraits<Event<Args...>> {
  static_assert(kAlwaysFalse<Event<Args...>>,
                "a plain Event cannot be authored: declare the field as AuthoredEvent<Args...> (scene/AuthoredEvent.h)");
};

template <class T>
struct FieldTraits<T*> {
  static_assert(kAlwaysFalse<T>, "authored references are handles (Handle<T>), never raw pointers");
};

}  // namespace kp
