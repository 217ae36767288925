/*
 * Registers component types by name and by C++ type, and turns parsed values into their fields.
 * ComponentType::ReadFields checks the target's type and hands it to FieldListBase::ReadObject,
 * which matches each member of the object to a field by name. The readers in namespace field
 * convert single values, the larger ones building on ReadFloat, ReadInteger and ReadEnum. They
 * work on local copies and assign the output at the end, so a value that fails leaves the old one
 * in place. They also rely on an error reported through a nested reader showing in failed() of the
 * outer one.
 */
#include "platform/scene/TypeRegistry.h"

#include <cxxabi.h>

#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/log/Log.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Gradient.h"
#include "platform/scene/Layers.h"

namespace kp {

// --- Field lists and registered types. ---

void FieldListBase::ReadObject(FieldReader& object, void* target, std::string_view owner) const {
  if (object.kind() != FieldReader::Kind::Object) {
    object.Expected("an object");
    return;
  }
  object.ForEachMember([&](std::string_view name, FieldReader& member) {
    // The callback returns nothing and so cannot end the walk itself; after a failure it skips
    // whatever members still come.
    if (object.failed() || IsCommentKey(name)) return;
    int index = Find(name);
    // An unknown name is a warning and not an error, so the remaining fields are still read.
    if (index < 0) {
      if (owner.empty())
        member.Warning(fmt::format("unknown field '{}'", name));
      else
        member.Warning(fmt::format("unknown field '{}' of {}", name, owner));
      return;
    }
    // The walk follows the members present in the object, so a field that is not mentioned keeps
    // its current value.
    ReadField(static_cast<size_t>(index), member, target);
  });
}

namespace {
// By MethodParameter: the name in a method's signature, and the value for messages.
struct ParameterNames {
  std::string_view type;
  std::string_view value;
};
// Indexed directly by the enum's value, so the entries must stand in the enum's order. The
// assertion below compares the counts and fails when a parameter kind is added after String
// without moving the check, or when a row is dropped.
constexpr ParameterNames kParameterNames[] = {
    {"", "nothing"}, {"bool", "a boolean"}, {"int", "a whole number"}, {"float", "a number"}, {"string", "a string"}};
static_assert(std::size(kParameterNames) == static_cast<size_t>(MethodParameter::String) + 1);
}  // namespace

// Lists the methods in index order, with a parameter's type in brackets where there is one: Stop
// without a parameter and SetLevel with an int give "Stop, SetLevel(int)".
std::string FieldListBase::DescribeMethods() const {
  std::string out;
  for (size_t i = 0; i < methodCount(); ++i) {
    if (i) out += ", ";
    out += methodName(i);
    const MethodParameter parameter = methodParameter(i);
    if (parameter != MethodParameter::None)
      out += fmt::format("({})", kParameterNames[static_cast<size_t>(parameter)].type);
  }
  return out;
}

std::string_view DescribeParameter(MethodParameter parameter) {
  return kParameterNames[static_cast<size_t>(parameter)].value;
}

void ComponentType::ReadFields(FieldReader& object, Component& target) const {
  assert(typeid(target) == *type_);
  // The comparison is for the exact type, so a component of a derived class is refused as well.
  // With asserts compiled out this check still keeps cast_ from being applied to the wrong class.
  if (typeid(target) != *type_) {
    LogError("fields of {} read into a component of another type", name_);
    return;
  }
  // The field list works on an untyped pointer, so the component first goes through cast_; passing
  // &target directly would skip that conversion.
  fields_->ReadObject(object, cast_(&target), name_);
}

void ComponentType::CopyFields(const Component& from, Component& to, const FieldCopyContext& context) const {
  assert(typeid(from) == *type_ && typeid(to) == *type_);
  if (typeid(from) != *type_ || typeid(to) != *type_) {
    LogError("fields of {} copied between components of another type", name_);
    return;
  }
  // The const_cast is there because the same cast_ serves both sides and takes a non-const
  // component.
  fields_->CopyAll(cast_(const_cast<Component*>(&from)), cast_(&to), context);
}

// Takes ownership and returns the type that is in force. When the name or the C++ type is already
// taken, the earlier registration is returned and the new object is destroyed with the argument.
const ComponentType& TypeRegistry::Add(std::unique_ptr<ComponentType> type) {
  auto byName = byName_.find(type->name());
  auto byType = byType_.find(std::type_index(type->type()));
  if (byName != byName_.end() || byType != byType_.end()) {
    assert(false && "component type registered twice");
    // The two lookups may hit different types; the one with the same name is then preferred.
    const ComponentType* kept = byName != byName_.end() ? byName->second : byType->second;
    LogWarning("component type '{}' is registered twice; keeping '{}'", type->name(), kept->name());
    return *kept;
  }
  // Taken before the move below, which leaves type empty. The pointer stays good while types_
  // grows, because the vector moves the owning pointers and not the objects.
  const ComponentType* raw = type.get();
  byName_.emplace(raw->name(), raw);
  byType_.emplace(std::type_index(raw->type()), raw);
  types_.push_back(std::move(type));
  return *raw;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::Find(const std::type_info& type) const {
  auto it = byType_.find(std::type_index(type));
  return it == byType_.end() ? nullptr : it->second;
}

Component* TypeRegistry::Create(std::string_view name, SceneObject& object) const {
  const ComponentType* type = Find(name);
  if (!type) {
    LogWarning("'{}': no component type is registered as '{}'", object.name(), name);
    return nullptr;
  }
  return type->Create(object);
}

// A registered type answers with its registered name; others get their demangled C++ name, or the
// raw one if demangling fails.
std::string TypeRegistry::DisplayName(const std::type_info& type) const {
  if (const ComponentType* registered = Find(type)) return registered->name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && demangled ? demangled : type.name();
  // __cxa_demangle allocates its result with malloc, so it is released with free, which accepts
  // the null of a failed call.
  std::free(demangled);
  // Removes the namespace at the very start only: kp::Foo becomes Foo, while a kp:: inside
  // template arguments stays.
  if (out.rfind("kp::", 0) == 0) out.erase(0, 4);
  return out;
}

// --- Readers of the basic types. ---

namespace field {

using Kind = FieldReader::Kind;

void ReadBool(FieldReader& reader, bool& out) {
  bool value = false;
  if (reader.GetBool(value)) out = value;
}

// Both bounds are inclusive, and out is written only when the value lies within them.
void ReadInteger(FieldReader& reader, int64_t& out, int64_t min, int64_t max) {
  int64_t value = 0;
  if (!reader.GetInteger(value)) return;
  if (value < min || value > max) {
    reader.Error(fmt::format("expected a whole number from {} to {}, found {}", min, max, value));
    return;
  }
  out = value;
}

// Accepts a plain number that fits 32 bits or an array of layer names. Names of layers 0 and 3
// give 1 | 8 = 9, a repeated name changes nothing, and an empty array gives 0.
void ReadMaskOrInteger(FieldReader& reader, uint32_t& out) {
  if (reader.kind() != Kind::Array) {
    // Starts from the current value, so writing it back after a failed read changes nothing.
    int64_t value = out;
    ReadInteger(reader, value, 0, 0xffffffffLL);
    out = static_cast<uint32_t>(value);
    return;
  }
  uint32_t mask = 0;
  reader.ForEachElement([&](size_t, FieldReader& element) {
    if (reader.failed()) return;
    std::string name;
    if (element.kind() != Kind::String) {
      element.Expected("a layer name");
      return;
    }
    element.GetString(name);
    int layer = reader.layers().NameToLayer(name);
    if (layer < 0) {
      element.Error(fmt::format("expected a layer name from the project's layer table, found '{}'", name));
      return;
    }
    // The shift needs a layer index below 32, the width of the mask.
    mask |= 1u << layer;
  });
  if (!reader.failed()) out = mask;
}

namespace {

// Number, or the strings "Infinity" / "-Infinity" (JSON has no infinities).
bool GetExtendedNumber(FieldReader& reader, double& out) {
  if (reader.kind() == Kind::String) {
    std::string text;
    reader.GetString(text);
    if (text == "Infinity" || text == "+Infinity") {
      out = INFINITY;
      return true;
    }
    if (text == "-Infinity") {
      out = -INFINITY;
      return true;
    }
    reader.Expected("a number");
    return false;
  }
  return reader.GetNumber(out);
}

// Reads exactly `count` numbers from an array into out[0..count).
bool ReadNumberArray(FieldReader& reader, float* out, size_t minCount, size_t maxCount, std::string_view what) {
  // Accepts minCount to maxCount numbers. Entries of out past the array's length are not touched,
  // so the caller's initial values act as defaults, such as the alpha of a three-number colour.
  size_t n = reader.size();
  if (n < minCount || n > maxCount) {
    reader.Expected(what);
    return false;
  }
  // Numbers are gathered here first, so out is untouched if one of them fails. The buffer limits
  // maxCount to 4.
  std::array<float, 4> values{};
  reader.ForEachElement([&](size_t index, FieldReader& element) {
    if (reader.failed()) return;
    ReadFloat(element, values[index]);
  });
  if (reader.failed()) return false;
  for (size_t i = 0; i < n; ++i) out[i] = values[i];
  return true;
}

// Reads named float members ("x", "y", ...) of an object; absent ones keep
// their value, others warn.
bool ReadNumberMembers(FieldReader& reader, std::initializer_list<std::pair<std::string_view, float*>> members) {
  reader.ForEachMember([&](std::string_view name, FieldReader& member) {
    if (reader.failed() || IsCommentKey(name)) return;
    for (auto& [key, slot] : members) {
      if (key == name) {
        ReadFloat(member, *slot);
        return;
      }
    }
    member.Warning(fmt::format("unknown member '{}'", name));
  });
  // Members read before a failure have already been stored through their slots. Callers therefore
  // pass pointers into a working copy and commit it only when this returns true.
  return !reader.failed();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void ReadFloat(FieldReader& reader, float& out) {
  double value = 0;
  if (!GetExtendedNumber(reader, value)) return;
  // A finite number too large for a float, such as 1e39, is refused, since converting it would be
  // undefined. An infinity written out as a string passes.
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
    reader.Expected("a number within the range of a float");
    return;
  }
  out = static_cast<float>(value);
}

void ReadDouble(FieldReader& reader, double& out) {
  double value = 0;
  if (GetExtendedNumber(reader, value)) out = value;
}

void ReadString(FieldReader& reader, std::string& out) {
  std::string value;
  if (reader.GetString(value)) out = std::move(value);
}

void ReadVec2(FieldReader& reader, Vec2& out) {
  // The copy supplies the members an object leaves out: {"y": 2} read over (1, 5) gives (1, 2).
  // The array form must have both numbers.
  Vec2 v = out;
  if (reader.kind() == Kind::Array) {
    float xy[2] = {v.x, v.y};
    if (!ReadNumberArray(reader, xy, 2, 2, "an array of 2 numbers")) return;
    v = {xy[0], xy[1]};
  } else if (reader.kind() == Kind::Object) {
    if (!ReadNumberMembers(reader, {{"x", &v.x}, {"y", &v.y}})) return;
  } else {
    reader.Expected("[x, y]");
    return;
  }
  out = v;
}

void ReadVec3(FieldReader& reader, Vec3& out) {
  Vec3 v = out;
  if (reader.kind() == Kind::Array) {
    float xyz[3] = {v.x, v.y, v.z};
    if (!ReadNumberArray(reader, xyz, 3, 3, "an array of 3 numbers")) return;
    v = {xyz[0], xyz[1], xyz[2]};
  } else if (reader.kind() == Kind::Object) {
    if (!ReadNumberMembers(reader, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}})) return;
  } else {
    reader.Expected("[x, y, z]");
    return;
  }
  out = v;
}

// The form decides the meaning: an array is Euler angles in degrees, an object is a raw
// quaternion.
void ReadQuat(FieldReader& reader, Quat& out) {
  if (reader.kind() == Kind::Array) {
    float euler[3] = {0, 0, 0};
    if (!ReadNumberArray(reader, euler, 3, 3, "Euler angles in degrees [x, y, z]")) return;
    out = Quat::Euler(euler[0], euler[1], euler[2]);
    return;
  }
  if (reader.kind() != Kind::Object) {
    reader.Expected("Euler angles in degrees [x, y, z] or a quaternion {\"x\", \"y\", \"z\", \"w\"}");
    return;
  }
  float q[4] = {0, 0, 0, 1};
  // Unlike a vector, a quaternion must have all four members, because filling a gap from a default
  // would give an unrelated rotation. The empty visitor only tests presence; the values are read
  // further down.
  for (std::string_view key : {"x", "y", "z", "w"}) {
    if (!reader.VisitMember(key, [&](FieldReader&) {}) && !reader.failed()) {
      reader.Error(fmt::format("expected a quaternion with members x, y, z and w; '{}' is missing", key));
      return;
    }
  }
  if (!ReadNumberMembers(reader, {{"x", &q[0]}, {"y", &q[1]}, {"z", &q[2]}, {"w", &q[3]}})) return;
  Quat value(q[0], q[1], q[2], q[3]);
  // Below a length of 1e-6 (1e-12 squared) normalising has no meaningful direction to keep. Other
  // lengths are accepted and scaled to 1, so (0, 0, 0, 2) becomes (0, 0, 0, 1).
  if (Quat::Dot(value, value) < 1e-12f) {
    reader.Expected("a quaternion of non-zero length");
    return;
  }
  out = value.normalized();
}

void ReadColor(FieldReader& reader, Color& out) {
  Color c = out;
  if (reader.kind() == Kind::Array) {
    // Alpha starts at 1 here, so [r, g, b] is opaque whatever the old alpha was; the object form
    // below keeps the old alpha when "a" is absent.
    float rgba[4] = {c.r, c.g, c.b, 1.0f};
    if (!ReadNumberArray(reader, rgba, 3, 4, "a colour [r, g, b] or [r, g, b, a]")) return;
    c = {rgba[0], rgba[1], rgba[2], rgba[3]};
  } else if (reader.kind() == Kind::String) {
    std::string text;
    reader.GetString(text);
    // Both lengths are one '#' plus whole pairs of digits, which keeps text[i + 1] in the loop
    // below inside the string.
    bool ok = (text.size() == 7 || text.size() == 9) && text[0] == '#';
    float channels[4] = {0, 0, 0, 1};
    // Digit pairs at 1, 3, 5 and perhaps 7 go to channels 0 to 3. "#ff8000" gives 1, 128 / 255
    // (about 0.502) and 0, with alpha left at 1.
    for (size_t i = 1; ok && i < text.size(); i += 2) {
      int hi = HexDigit(text[i]);
      int lo = HexDigit(text[i + 1]);
      if (hi < 0 || lo < 0) ok = false;
      else channels[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    if (!ok) {
      reader.Expected("a colour \"#rrggbb\" or \"#rrggbbaa\"");
      return;
    }
    c = {channels[0], channels[1], channels[2], channels[3]};
  } else if (reader.kind() == Kind::Object) {
    if (!ReadNumberMembers(reader, {{"r", &c.r}, {"g", &c.g}, {"b", &c.b}, {"a", &c.a}})) return;
  } else {
    reader.Expected("a colour [r, g, b, a] or \"#rrggbb\"");
    return;
  }
  out = c;
}

void ReadKeyframe(FieldReader& reader, Keyframe& out) {
  Keyframe k = out;
  if (reader.kind() == Kind::Array) {
    float v[4] = {0, 0, 0, 0};
    if (!ReadNumberArray(reader, v, 2, 4, "a key [time, value] or [time, value, inTangent, outTangent]")) return;
    // The range check admits 2 to 4 numbers, so three, an inTangent without its outTangent, has to
    // be refused here. With two, both tangents are 0.
    if (reader.size() == 3) {
      reader.Expected("a key [time, value] or [time, value, inTangent, outTangent]");
      return;
    }
    k = Keyframe(v[0], v[1], v[2], v[3]);
  } else if (reader.kind() == Kind::Object) {
    if (!ReadNumberMembers(reader, {{"time", &k.time},
                                    {"value", &k.value},
                                    {"inTangent", &k.inTangent},
                                    {"outTangent", &k.outTangent}}))
      return;
  } else {
    reader.Expected("a key [time, value, inTangent, outTangent]");
    return;
  }
  out = k;
}

namespace {
constexpr EnumEntry kWrapModes[] = {{"Clamp", static_cast<int64_t>(CurveWrapMode::Clamp)},
                                    {"Loop", static_cast<int64_t>(CurveWrapMode::Loop)},
                                    {"PingPong", static_cast<int64_t>(CurveWrapMode::PingPong)}};
constexpr EnumEntry kGradientModes[] = {{"Blend", static_cast<int64_t>(GradientMode::Blend)},
                                        {"Fixed", static_cast<int64_t>(GradientMode::Fixed)}};

// Goes through an int64_t because ReadEnum knows no enum type. It starts from the current mode, so
// a failed read casts the same mode back. The bounds 0 and 2 must cover the values in kWrapModes.
void ReadWrapMode(FieldReader& reader, CurveWrapMode& out) {
  int64_t value = static_cast<int64_t>(out);
  ReadEnum(reader, value, kWrapModes, std::size(kWrapModes), 0, 2);
  out = static_cast<CurveWrapMode>(value);
}
}  // namespace

void ReadCurve(FieldReader& reader, AnimationCurve& out) {
  // The key list starts empty, so the keys read replace the old ones and are not added to them;
  // the wrap modes start from the curve's current ones.
  std::vector<Keyframe> keys;
  auto readKeys = [&](FieldReader& array) {
    if (array.kind() != Kind::Array) {
      array.Expected("an array of keys");
      return;
    }
    array.ForEachElement([&](size_t, FieldReader& element) {
      if (array.failed()) return;
      Keyframe k;
      ReadKeyframe(element, k);
      // A key that failed to read is added too, but the check of failed() after the walk discards
      // the whole list.
      keys.push_back(k);
    });
  };
  CurveWrapMode pre = out.preWrapMode;
  CurveWrapMode post = out.postWrapMode;
  if (reader.kind() == Kind::Array) {
    readKeys(reader);
  } else if (reader.kind() == Kind::Object) {
    reader.ForEachMember([&](std::string_view name, FieldReader& member) {
      if (reader.failed() || IsCommentKey(name)) return;
      if (name == "keys")
        readKeys(member);
      else if (name == "preWrapMode")
        ReadWrapMode(member, pre);
      else if (name == "postWrapMode")
        ReadWrapMode(member, post);
      else
        member.Warning(fmt::format("unknown member '{}' of a curve", name));
    });
  } else {
    reader.Expected("a curve {\"keys\": [...]} or an array of keys");
    return;
  }
  // Everything up to here went into locals, so a failure leaves the curve as it was.
  if (reader.failed()) return;
  AnimationCurve curve(std::move(keys));
  curve.preWrapMode = pre;
  curve.postWrapMode = post;
  out = std::move(curve);
}

void ReadGradient(FieldReader& reader, Gradient& out) {
  if (reader.kind() != Kind::Object) {
    reader.Expected("a gradient {\"colorKeys\": [...], \"alphaKeys\": [...]}");
    return;
  }
  // Starting from the current keys and mode lets an object change one part: with just "mode"
  // given, both key lists stay.
  std::vector<GradientColorKey> colors = out.colorKeys();
  std::vector<GradientAlphaKey> alphas = out.alphaKeys();
  GradientMode mode = out.mode;
  auto keyList = [&](FieldReader& array, auto&& readKey) {
    if (array.kind() != Kind::Array) {
      array.Expected("an array of keys");
      return;
    }
    array.ForEachElement([&](size_t, FieldReader& element) {
      if (array.failed()) return;
      if (element.kind() != Kind::Object) {
        element.Expected("a key object");
        return;
      }
      readKey(element);
    });
  };
  reader.ForEachMember([&](std::string_view name, FieldReader& member) {
    if (reader.failed() || IsCommentKey(name)) return;
    if (name == "colorKeys") {
      // Cleared when the member appears, so a given list replaces the old keys, and an empty array
      // leaves none.
      colors.clear();
      keyList(member, [&](FieldReader& key) {
        GradientColorKey k;
        key.ForEachMember([&](std::string_view n, FieldReader& m) {
          if (n == "color")
            ReadColor(m, k.color);
          else if (n == "time")
            ReadFloat(m, k.time);
          else if (!IsCommentKey(n))
            m.Warning(fmt::format("unknown member '{}' of a colour key", n));
        });
        // Members a key leaves out keep the defaults of a fresh GradientColorKey, not those of the
        // old key at that position.
        colors.push_back(k);
      });
    } else if (name == "alphaKeys") {
      alphas.clear();
      keyList(member, [&](FieldReader& key) {
        GradientAlphaKey k;
        key.ForEachMember([&](std::string_view n, FieldReader& m) {
          if (n == "alpha")
            ReadFloat(m, k.alpha);
          else if (n == "time")
            ReadFloat(m, k.time);
          else if (!IsCommentKey(n))
            m.Warning(fmt::format("unknown member '{}' of an alpha key", n));
        });
        alphas.push_back(k);
      });
    } else if (name == "mode") {
      int64_t value = static_cast<int64_t>(mode);
      ReadEnum(member, value, kGradientModes, std::size(kGradientModes), 0, 1);
      mode = static_cast<GradientMode>(value);
    } else {
      member.Warning(fmt::format("unknown member '{}' of a gradient", name));
    }
  });
  if (reader.failed()) return;
  out.SetKeys(std::move(colors), std::move(alphas));
  out.mode = mode;
}

// Accepts a member's name, matched exactly including case, or its number. An unknown name is an
// error that lists the accepted ones.
void ReadEnum(FieldReader& reader, int64_t& out, const EnumEntry* entries, size_t count, int64_t min, int64_t max) {
  if (reader.kind() == Kind::String) {
    std::string name;
    reader.GetString(name);
    for (size_t i = 0; i < count; ++i) {
      if (entries[i].name == name) {
        out = entries[i].value;
        return;
      }
    }
    std::string names;
    for (size_t i = 0; i < count; ++i) {
      if (i) names += ", ";
      names += entries[i].name;
    }
    reader.Error(fmt::format("expected one of {}, found '{}'", names, name));
    return;
  }
  if (reader.kind() != Kind::Number) {
    reader.Expected("the name or number of an enum member");
    return;
  }
  int64_t value = out;
  ReadInteger(reader, value, min, max);
  if (reader.failed()) return;
  // A number can be in range and still belong to no entry. With entries 0, 1 and 4 and bounds 0 to
  // 4, 3 gives a warning and keeps the field, while 9 has already failed in ReadInteger.
  for (size_t i = 0; i < count; ++i) {
    if (entries[i].value == value) {
      out = value;
      return;
    }
  }
  reader.Warning(fmt::format("{} is no member of this enum; the field keeps its value", value));
}

// The slot is untyped, so the caller must make sure that it points to a Handle<SceneObject>; the
// cast cannot check it.
void SetObjectHandle(void* slot, SceneObject* target) {
  *static_cast<Handle<SceneObject>*>(slot) = Handle<SceneObject>(target);
}

// The slot must hold a Handle<Transform>. A null target is handled apart, because its transform()
// cannot be asked for, and stores an empty handle.
void SetTransformHandle(void* slot, SceneObject* target) {
  *static_cast<Handle<Transform>*>(slot) = target ? Handle<Transform>(target->transform(), target) : Handle<Transform>();
}

}  // namespace field

}  // namespace kp
