/*
 * Provides what the asset tests share: components and structs that describe their fields to a
 * registry, and a fixture that joins an engine, that registry and a loader to a temporary assets
 * root. A test writes template files, instantiates them, then inspects the resulting components or
 * the journal of life-cycle calls. Components reach the journal through a global pointer, which
 * the fixture sets on construction and clears before its members are destroyed.
 */
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetRef.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Gradient.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"
#include "support/TempAssets.h"

namespace kp::test {

// Creation and destruction calls as "<object>.<call>", in order.
struct Journal {
  std::vector<std::string> lines;
  // Empties the journal while returning it, so each call yields only what was logged since the one
  // before.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};
// Components made by the loader cannot take constructor arguments: they log here.
inline Journal* journal = nullptr;

// The gap between 1 and 5 leaves numbers such as 3 that fit the type but name no member.
enum class Mode { Off = 0, Slow = 1, Fast = 5 };
// The argument only selects the overload; its value is unused. This table is what lets files write
// a Mode by name.
constexpr std::array<EnumName<Mode>, 3> EnumNames(Mode) {
  return {{{"Off", Mode::Off}, {"Slow", Mode::Slow}, {"Fast", Mode::Fast}}};
}
// Has no `EnumNames` overload, so files must give a number, and the underlying type limits it to 0
// to 255.
enum class Plain : uint8_t { A, B, C };

// Not derived from Component. Target joins the two, so a `Handle<IDamageable>` can be filled with
// a component.
class IDamageable {
 public:
  virtual ~IDamageable() = default;
  virtual void TakeHit() = 0;
};

struct Drop {
  std::string item;
  int count = 1;
  Handle<SceneObject> target;
  static void Describe(FieldList<Drop>& f) {
    f.Field("item", &Drop::item).Field("count", &Drop::count).Field("target", &Drop::target);
  }
};

class Logger : public Component {
 public:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what) {
    // The pointer is null while no AssetsTest fixture is alive, and then calls are not recorded.
    if (journal) journal->lines.push_back(gameObject()->name() + "." + what);
  }

  std::string note;
  static void Describe(FieldList<Logger>& f) { f.Field("note", &Logger::note); }
};

// Instantiates its `spawn` template under itself from inside its Awake.
class Spawner : public Logger {
 public:
  // The calls logged between "Awake" and "AwakeReturns" are those made during the nested
  // instantiation, which lets a test check their order.
  void Awake() override {
    Logger::Awake();
    if (!spawn.empty()) {
      auto made = Assets::Of(*engine())->Instantiate(*scene(), spawn.path, transform());
      // A failed load leaves `spawned` null and is not reported here.
      if (made) spawned = made.value();
    }
    Note("AwakeReturns");
  }

  TemplateRef spawn;
  SceneObject* spawned = nullptr;
  // `Inherit` adds Logger's "note" to the fields of this type. `spawned` is left out because it is
  // a result, not something a file sets.
  static void Describe(FieldList<Spawner>& f) { f.Inherit<Logger>().Field("spawn", &Spawner::spawn); }
};

class Target : public Component, public IDamageable {
 public:
  void TakeHit() override { ++hits; }
  int hits = 0;
  float mass = 1;
  Handle<Transform> head;
  // `Alias` applies to the field named just before it, so "weight" is a second name for `mass`,
  // not for `head`.
  static void Describe(FieldList<Target>& f) { f.Field("mass", &Target::mass).Alias("weight").Field("head", &Target::head); }
};

class Other : public Component {};

// One field of every supported kind.
class Everything : public Component {
 public:
  bool flag = false;
  int count = 0;
  uint8_t small = 0;
  int64_t big = 0;
  float speed = 0;
  double precise = 0;
  std::string label;
  Vec2 size;
  Vec3 offset;
  Quat turn;
  Color tint;
  Mode mode = Mode::Off;
  Plain plain = Plain::A;
  std::vector<int> numbers;
  std::vector<Drop> drops;
  Drop main;
  AnimationCurve curve;
  Gradient gradient;
  Handle<SceneObject> other;
  Handle<Transform> pivot;
  Handle<Target> target;
  Handle<IDamageable> damageable;
  std::vector<Handle<Component>> anyComponents;
  TemplateRef spawn;
  LayerMask hitMask = 0;
  int notAuthored = 0;  // run-time state: never read nor copied

  // A new member must be listed here as well, or it is neither read from files nor copied, as with
  // `notAuthored`.
  static void Describe(FieldList<Everything>& f) {
    f.Field("flag", &Everything::flag)
        .Field("count", &Everything::count)
        .Field("small", &Everything::small)
        .Field("big", &Everything::big)
        .Field("speed", &Everything::speed)
        .Field("precise", &Everything::precise)
        .Field("label", &Everything::label)
        .Field("size", &Everything::size)
        .Field("offset", &Everything::offset)
        .Field("turn", &Everything::turn)
        .Field("tint", &Everything::tint)
        .Field("mode", &Everything::mode)
        .Field("plain", &Everything::plain)
        .Field("numbers", &Everything::numbers)
        .Field("drops", &Everything::drops)
        .Field("main", &Everything::main)
        .Field("curve", &Everything::curve)
        .Field("gradient", &Everything::gradient)
        .Field("other", &Everything::other)
        .Field("pivot", &Everything::pivot)
        .Field("target", &Everything::target)
        .Field("damageable", &Everything::damageable)
        .Field("anyComponents", &Everything::anyComponents)
        .Field("spawn", &Everything::spawn)
        .Field("hitMask", &Everything::hitMask);
  }
};

// These strings are the "type" values that template files use.
inline void RegisterTestComponents(TypeRegistry& registry) {
  registry.Register<Logger>("Logger");
  registry.Register<Spawner>("Spawner");
  registry.Register<Target>("Target");
  registry.Register<Other>("Other");
  registry.Register<Everything>("Everything");
}

// An engine with the project's layer table, the test components and an empty
// assets root of its own that tests write files into.
class AssetsTest : public ::testing::Test {
 protected:
  AssetsTest() {
    // Layer masks in the test files use names such as "Player", so the project's own table is
    // loaded first.
    auto layers = LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                                 h.engine().layers());
    EXPECT_TRUE(layers.ok()) << (layers.ok() ? "" : layers.error().ToString());
    RegisterTestComponents(registry);
    assets = std::make_unique<Assets>(registry, h.engine().layers(), root);
    // The engine is handed a raw pointer while the fixture keeps ownership, so the destructor has
    // to remove it again.
    h.engine().AddSystem(assets.get());
    journal = &j;
  }
  ~AssetsTest() override {
    // `j` is destroyed before `h`, so an OnDestroy logged while the engine shuts down would write
    // into a dead journal if this pointer were still set.
    journal = nullptr;
    // Must happen here, because `assets` is destroyed before the engine that refers to it.
    h.engine().RemoveSystem(assets.get());
  }

  void Write(const std::string& path, const std::string& content) { files.Write(path, content); }
  std::string FileName(const std::string& path) const { return (root / path).string(); }

  // Instantiates a template that must load.
  SceneObject* Make(std::string_view path, Transform* parent = nullptr) {
    // A failure is recorded but the test goes on, as ASSERT macros can't be used in a function
    // that returns a value. Callers get null and must check for it before using the object.
    auto made = assets->Instantiate(h.scene(), path, parent);
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    return made.ok() ? made.value() : nullptr;
  }

  TempAssets files{"assets"};
  Harness h;
  Journal j;
  TypeRegistry registry;
  // Initialised from `files`, which therefore has to be declared above it.
  const std::filesystem::path root = files.root();
  std::unique_ptr<Assets> assets;
};

}  // namespace kp::test
