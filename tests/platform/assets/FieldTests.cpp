/*
 * Checks how JSON values in a template become members of a component, and which error or warning a
 * bad value gives. `WithFields` wraps a fragment in a one-object template and instantiates it; two
 * parameterised suites use it to run tables of values against expected pointers and messages.
 * Other tests write whole files for references and aliases, copy fields between live components,
 * or use a TypeRegistry directly. Each fixture has its own assets root, so the name t.json can be
 * used again in every test.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetTestSupport.h"
#include "platform/log/LogCapture.h"

namespace kp::test {
namespace {

class FieldTest : public AssetsTest {
 protected:
  // A one-object template whose Everything component gets `fields`.
  LoadResult<SceneObject*> WithFields(const std::string& fields) {
    // The text is pasted in as it is, so it must be a complete JSON object. The component always
    // ends up at /objects/0/components/0, the prefix of the pointers expected further down.
    Write("t.json", R"({"objects": [{"name": "o", "components": [{"type": "Everything", "fields": )" + fields +
                        "}]}]}");
    // Drops templates that are no longer needed, so that a second call in the same test isn't
    // answered from the text written before.
    assets->UnloadUnused();
    return assets->Instantiate(h.scene(), "t");
  }
};

TEST_F(FieldTest, EveryKindOfFieldIsSetFromTheFile) {
  // References to "child" come before the object that carries this id, so they have to resolve
  // whatever the order in the file. Several values use alternative spellings on purpose of
  // coverage: curve keys as a pair and as an object, colours as an array and as a hex string.
  Write("t.json", R"({"objects": [{"name": "root", "id": "root",
    "components": [
      {"type": "Target", "id": "t"},
      {"type": "Everything", "fields": {
        "flag": true, "count": -7, "small": 200, "big": 9000000000, "speed": 2.5, "precise": "-Infinity",
        "label": "hi", "size": [1, 2], "offset": {"x": 1, "z": 3}, "turn": [0, 90, 0], "tint": "#ff800080",
        "mode": "Fast", "plain": 2, "numbers": [1, 2, 3],
        "drops": [{"item": "coin", "count": 3, "target": {"ref": "child"}}, {"item": "gem"}],
        "main": {"item": "key"},
        "curve": {"keys": [[0, 0], {"time": 1, "value": 2}], "postWrapMode": "Loop"},
        "gradient": {"colorKeys": [{"color": [1, 0, 0], "time": 0}, {"color": "#0000ff", "time": 1}],
                     "alphaKeys": [{"alpha": 0.5, "time": 0}], "mode": "Fixed"},
        "other": {"ref": "child"}, "pivot": {"ref": "child"}, "target": {"ref": "t"}, "damageable": {"ref": "root"},
        "anyComponents": [{"ref": "t"}, {"ref": "child", "component": "Other"}, null],
        "spawn": "templates/enemy", "hitMask": ["Player", "EnemyHead"]}}],
    "children": [{"name": "child", "id": "child", "components": [{"type": "Other"}]}]}]})");
  SceneObject* root = Make("t");
  ASSERT_NE(root, nullptr);
  auto* e = root->GetComponent<Everything>();
  auto* target = root->GetComponent<Target>();
  SceneObject* child = root->transform()->GetChild(0)->gameObject();
  ASSERT_TRUE(e && target);

  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -7);
  EXPECT_EQ(e->small, 200);
  // Too large for 32 bits, so it would be cut short if it passed through an int.
  EXPECT_EQ(e->big, 9000000000LL);
  EXPECT_FLOAT_EQ(e->speed, 2.5f);
  // JSON has no literal for infinity, so the file gives it as a string.
  EXPECT_TRUE(std::isinf(e->precise) && e->precise < 0);
  EXPECT_EQ(e->label, "hi");
  EXPECT_EQ(e->size, Vec2(1, 2));
  EXPECT_EQ(e->offset, Vec3(1, 0, 3));  // members left out keep their value
  // Three numbers are read as Euler angles in degrees. The check measures the angle between the
  // rotations, which doesn't depend on the sign of the quaternion.
  EXPECT_LT(Quat::Angle(e->turn, Quat::Euler(0, 90, 0)), 1e-3f);
  // In "#ff800080" the pairs are red, green, blue and alpha; 0x80 is 128, so green and alpha are
  // both 128/255, about 0.502.
  EXPECT_NEAR(e->tint.g, 128.0f / 255.0f, 1e-6f);
  EXPECT_NEAR(e->tint.a, 128.0f / 255.0f, 1e-6f);
  EXPECT_EQ(e->tint.r, 1.0f);
  EXPECT_EQ(e->mode, Mode::Fast);
  EXPECT_EQ(e->plain, Plain::C);
  EXPECT_EQ(e->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(e->drops.size(), 2u);
  EXPECT_EQ(e->drops[0].item, "coin");
  EXPECT_EQ(e->drops[0].count, 3);
  EXPECT_EQ(e->drops[0].target.get(), child);
  EXPECT_EQ(e->drops[1].item, "gem");
  EXPECT_EQ(e->drops[1].count, 1);  // struct defaults hold for members left out
  EXPECT_EQ(e->main.item, "key");
  ASSERT_EQ(e->curve.length(), 2);
  EXPECT_EQ(e->curve.postWrapMode, CurveWrapMode::Loop);
  EXPECT_FLOAT_EQ(e->curve[1].value, 2.0f);
  ASSERT_EQ(e->gradient.colorKeys().size(), 2u);
  EXPECT_EQ(e->gradient.colorKeys()[1].color.b, 1.0f);
  EXPECT_EQ(e->gradient.alphaKeys().front().alpha, 0.5f);
  EXPECT_EQ(e->gradient.mode, GradientMode::Fixed);
  EXPECT_EQ(e->other.get(), child);
  // The same {"ref": "child"} gave the object itself for `other`; the type of the handle decides
  // what is taken from it.
  EXPECT_EQ(e->pivot.get(), child->transform());
  EXPECT_EQ(e->target.get(), target);
  // An object id fills a component handle with the first component that fits.
  EXPECT_EQ(e->damageable.get(), static_cast<IDamageable*>(target));
  ASSERT_EQ(e->anyComponents.size(), 3u);
  EXPECT_EQ(e->anyComponents[0].get(), target);
  // Here the reference names the component type, which picks Other on the child.
  EXPECT_EQ(e->anyComponents[1].get(), child->GetComponent<Other>());
  // A null keeps its place as an empty handle, so the list still has three entries.
  EXPECT_FALSE(e->anyComponents[2]);
  // No such template was written, so the load must succeed without opening it: the field just
  // holds the path.
  EXPECT_EQ(e->spawn.path, "templates/enemy");
  // Each name sets the bit of its layer number; bits 8 and 19 together make 0x80100.
  EXPECT_EQ(e->hitMask, (1u << 8) | (1u << 19));
}

TEST_F(FieldTest, ReferencesEmptyWhenTheirTargetIsDestroyed) {
  Write("t.json", R"({"objects": [{"name": "root", "components": [{"type": "Everything", "fields": {"other": {"ref": "c"}}}],
    "children": [{"name": "c", "id": "c"}]}]})");
  SceneObject* root = Make("t");
  auto* e = root->GetComponent<Everything>();
  ASSERT_TRUE(e->other);
  // No frame is stepped before the next check, so the handle has to read as empty straight after
  // this call.
  h.scene().Destroy(e->other.get());
  EXPECT_FALSE(e->other);
}

struct EnumCase {
  const char* field;
  const char* json;
  int expected;          // the field afterwards (when no error)
  const char* error;     // exact message, or null
  const char* warning;   // a fragment of the one warning, or null
};

// Combines the fixture with a table row, so each case runs with a new engine and an empty assets
// root.
class EnumFieldTest : public FieldTest, public ::testing::WithParamInterface<EnumCase> {};

TEST_P(EnumFieldTest, ReadsNamesAndNumbers) {
  const EnumCase& c = GetParam();
  LogCapture log;
  // `json` is inserted unquoted, so a string case has to bring its own quotes: the first row gives
  // {"mode": "Fast"}.
  auto made = WithFields(std::string("{\"") + c.field + "\": " + c.json + "}");
  if (c.error) {
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().pointer, std::string("/objects/0/components/0/fields/") + c.field);
    EXPECT_EQ(made.error().message, c.error);
    return;
  }
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  auto* e = made.value()->GetComponent<Everything>();
  // Only "mode" and "plain" are handled; any other field name would be compared with `plain`.
  int value = std::string(c.field) == "mode" ? static_cast<int>(e->mode) : static_cast<int>(e->plain);
  EXPECT_EQ(value, c.expected);
  // The total is checked besides the fragment below, so an unexpected extra warning fails the case
  // too.
  EXPECT_EQ(log.Count(LogLevel::Warning), c.warning ? 1u : 0u);
  if (c.warning) {
    EXPECT_EQ(log.Count(LogLevel::Warning, {c.warning}), 1u);
  }
}

// An unknown name such as "Medium" fails the load, but a number without a member, such as 3, only
// warns and leaves the field at 0, its default Off. In rows with an error the expected value is
// not looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumFieldTest,
    ::testing::Values(EnumCase{"mode", "\"Fast\"", 5, nullptr, nullptr},
                      EnumCase{"mode", "5", 5, nullptr, nullptr},
                      EnumCase{"mode", "1", 1, nullptr, nullptr},
                      EnumCase{"mode", "\"Medium\"", 0, "expected one of Off, Slow, Fast, found 'Medium'", nullptr},
                      EnumCase{"mode", "true", 0, "expected the name or number of an enum member, found a boolean",
                               nullptr},
                      EnumCase{"mode", "3", 0, nullptr, "3 is no member of this enum"},
                      EnumCase{"plain", "1", 1, nullptr, nullptr},
                      EnumCase{"plain", "\"B\"", 0, "expected a whole number, found a string", nullptr},
                      EnumCase{"plain", "256", 0, "expected a whole number from 0 to 255, found 256", nullptr}));

struct ValueCase {
  const char* fields;
  const char* pointer;  // below /objects/0/components/0/fields
  const char* error;
};

class BadValueTest : public FieldTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(BadValueTest, GivesOneErrorAtTheValue) {
  const ValueCase& c = GetParam();
  auto made = WithFields(c.fields);
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().file, FileName("t.json"));
  EXPECT_EQ(made.error().pointer, std::string("/objects/0/components/0/fields") + c.pointer);
  // The whole message has to match, so rewording one in the loader means changing the table below.
  EXPECT_EQ(made.error().message, c.error);
  EXPECT_EQ(h.scene().objects().size(), 0u) << "a file with an error builds nothing";
}

// The pointer goes as deep as the fault does: "2" inside [1, "2", 3] is reported at /offset/1,
// while [1, 2], which has the wrong length, is reported at /offset itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValueTest,
    ::testing::Values(
        ValueCase{R"({"speed": "fast"})", "/speed", "expected a number, found a string"},
        ValueCase{R"({"count": 2.5})", "/count", "expected a whole number, found 2.5"},
        ValueCase{R"({"count": 3000000000})", "/count",
                  "expected a whole number from -2147483648 to 2147483647, found 3000000000"},
        ValueCase{R"({"flag": 1})", "/flag", "expected true or false, found a number"},
        ValueCase{R"({"offset": [1, 2]})", "/offset", "expected an array of 3 numbers, found an array"},
        ValueCase{R"({"offset": [1, "2", 3]})", "/offset/1", "expected a number, found a string"},
        ValueCase{R"({"turn": {"x": 0, "y": 0, "z": 0}})", "/turn",
                  "expected a quaternion with members x, y, z and w; 'w' is missing"},
        ValueCase{R"({"tint": "#12345"})", "/tint", "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found a string"},
        ValueCase{R"({"numbers": [1, {}]})", "/numbers/1", "expected a whole number, found an object"},
        ValueCase{R"({"drops": [{"count": "x"}]})", "/drops/0/count", "expected a whole number, found a string"},
        ValueCase{R"({"curve": {"keys": [[0, 1, 2]]}})", "/curve/keys/0",
                  "expected a key [time, value] or [time, value, inTangent, outTangent], found an array"},
        ValueCase{R"({"hitMask": ["Player", "Lava"]})", "/hitMask/1",
                  "expected a layer name from the project's layer table, found 'Lava'"},
        ValueCase{R"({"spawn": "/etc/passwd"})", "/spawn",
                  "expected a resource path, found '/etc/passwd': an absolute path is not a resource path"},
        ValueCase{R"({"spawn": "../secret"})", "/spawn",
                  "expected a resource path, found '../secret': '..' would leave the assets root"},
        ValueCase{R"({"other": "child"})", "/other", "expected a reference {\"ref\": \"<id>\"} or null, found a string"}));

TEST_F(FieldTest, UnknownFieldWarnsWithFileAndPointerAndTheRestLoads) {
  LogCapture log;
  auto made = WithFields(R"({"speeed": 3, "count": 4})");
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made.value()->GetComponent<Everything>()->count, 4);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, {FileName("t.json"), "/objects/0/components/0/fields/speeed",
                                          "unknown field 'speeed' of Everything"}),
            1u);
  // Checked once: building more instances repeats no warning.
  log.Clear();
  // Calls `Instantiate` directly because `WithFields` would write and load the template anew, and
  // the check with its warning would then run again.
  ASSERT_TRUE(assets->Instantiate(h.scene(), "t").ok());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(FieldTest, RenamedFieldAnswersToItsAlias) {
  Write("t.json", R"({"objects": [{"name": "o", "components": [{"type": "Target", "fields": {"weight": 7}}]}]})");
  // The file only uses the old name, so 7 instead of the default 1 shows that the alias reached
  // `mass`.
  EXPECT_EQ(Make("t")->GetComponent<Target>()->mass, 7.0f);
}

TEST_F(FieldTest, CopyFieldsCopiesEveryDescribedFieldAndNothingElse) {
  SceneObject* a = h.Create("a");
  SceneObject* b = h.Create("b");
  auto* from = a->AddComponent<Everything>();
  auto* to = b->AddComponent<Everything>();
  from->count = 3;
  from->label = "x";
  // A handle inside a struct inside a vector: the copy has to carry over every level.
  from->drops = {Drop{"coin", 2, Handle<SceneObject>(a)}};
  from->curve = AnimationCurve::Linear(0, 0, 1, 1);
  // Points at the source's own object, the case where redirecting references would show, as the
  // copy would then name `b`.
  from->other = a;
  from->mode = Mode::Slow;
  from->notAuthored = 9;
  CopyFields(*from, *to);
  EXPECT_EQ(to->count, 3);
  EXPECT_EQ(to->label, "x");
  ASSERT_EQ(to->drops.size(), 1u);
  EXPECT_EQ(to->drops[0].target.get(), a);
  EXPECT_EQ(to->curve.length(), 2);
  EXPECT_EQ(to->other.get(), a);  // no clone: references are copied as they are
  EXPECT_EQ(to->mode, Mode::Slow);
  EXPECT_EQ(to->notAuthored, 0);
}

class Ticker : public Component {
 public:
  // Overriding this is what puts Update in the callback mask; the counter shows whether the engine
  // really calls it.
  void Update() override { ++updates; }
  int updates = 0;
};

TEST(TypeRegistryTest, CreatesByNameWithTheCompileTimeCallbackMaskAndListsFields) {
  Harness h;
  TypeRegistry registry;
  registry.Register<Ticker>("Ticker");
  registry.Register<Target>("Target");
  SceneObject* o = h.Create("o");
  auto* ticker = dynamic_cast<Ticker*>(registry.Create("Ticker", *o));
  ASSERT_NE(ticker, nullptr);
  // `Create` works from a name at run time, yet the mask must equal the one computed from the
  // static type. If it lacked Update, the two steps below would leave the counter at 0.
  EXPECT_EQ(ticker->callbackMask(), ComponentCallbacksOf<Ticker>());
  h.Step(2);
  EXPECT_EQ(ticker->updates, 2);
  // Target overrides no engine callback, and `TakeHit` is not one, so its mask is empty.
  EXPECT_EQ(registry.Create("Target", *o)->callbackMask(), 0u);

  LogCapture log;
  // An unregistered name gives null and one warning that names both the object and the type, so
  // callers must check the result.
  EXPECT_EQ(registry.Create("Nope", *o), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"'o'", "'Nope'"}), 1u);

  const ComponentType* target = registry.Find<Target>();
  ASSERT_NE(target, nullptr);
  // Lookups by type, by name and from a live component must all return the same entry, hence the
  // pointer comparisons.
  EXPECT_EQ(registry.Find("Target"), target);
  EXPECT_EQ(registry.TypeOf(*o->GetComponent<Target>()), target);
  ASSERT_EQ(target->fields().size(), 2u);
  EXPECT_EQ(target->fields().name(0), "mass");
  // The alias shares index 0 with "mass", which is why three names make only two fields.
  EXPECT_EQ(target->fields().Find("weight"), 0);
  // IDamageable was never registered, so the text comes from its C++ name, with the outer kp::
  // left off.
  EXPECT_EQ(registry.DisplayName(typeid(IDamageable)), "test::IDamageable");
}

}  // namespace
}  // namespace kp::test
