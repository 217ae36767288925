/*
 * Checks that methods listed by name can be called with type-erased arguments, and that events
 * written in JSON templates call them on the components they refer to. Classes list their methods
 * in Describe; the first test invokes them straight through that list. The fixture's tests
 * register the class, write a template to a temporary folder, instantiate it and, if it loads,
 * raise the first dial's event. What was called is read back from the journal the methods fill.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/scene/AuthoredEvent.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"
#include "support/TempAssets.h"

namespace kp {
namespace {

class Gauge : public Component {
 public:
  std::vector<std::string> journal;

  void Reset() { journal.push_back("Reset"); }
  // Returns a value to show that a method with a non-void result can be listed; the callers here
  // ignore it.
  int Level(int32_t level) {
    journal.push_back("Level(" + std::to_string(level) + ")");
    return level;
  }

  static void Describe(FieldList<Gauge>& f) { f.Method("Reset", &Gauge::Reset).Method("Level", &Gauge::Level); }
};

// Inherits Gauge's methods and adds some of every remaining kind.
class Dial : public Gauge {
 public:
  AuthoredEvent<int32_t> onTurn;
  Handle<Dial> next;

  void Note(std::string text) { journal.push_back("Note(" + text + ")"); }
  // A const method cannot append to journal, so it writes through the shared pointer, whose
  // constness does not extend to the vector it points to.
  void Label(const std::string& text) const { labels->push_back(text); }
  void Speed(float speed) { journal.push_back("Speed(" + std::to_string(speed) + ")"); }
  void Lock(bool locked) { journal.push_back(locked ? "Lock(true)" : "Lock(false)"); }
  // Destroys the next dial at once, so that a later call of the same raise finds it gone.
  void DropNext() {
    if (next) scene()->DestroyImmediate(next->gameObject());
  }

  std::shared_ptr<std::vector<std::string>> labels = std::make_shared<std::vector<std::string>>();

  static void Describe(FieldList<Dial>& f) {
    // Inheriting first puts Reset and Level ahead of Dial's own methods, the order the description
    // of the list shows.
    f.Inherit<Gauge>()
        .Field("onTurn", &Dial::onTurn)
        .Field("next", &Dial::next)
        .Method("Note", &Dial::Note)
        .Method("Label", &Dial::Label)
        .Method("Speed", &Dial::Speed)
        .Method("Lock", &Dial::Lock)
        .Method("DropNext", &Dial::DropNext);
  }
};

TEST(MethodListTest, AListCallsEachKindOfMethodThroughItsTypeErasedSide) {
  const FieldListBase& list = FieldListOf<Dial>();
  EXPECT_EQ(list.DescribeMethods(), "Reset, Level(int), Note(string), Label(string), Speed(float), Lock(bool), DropNext");
  EXPECT_EQ(list.FindMethod("Missing"), -1);

  struct Case {
    const char* method;
    MethodParameter parameter;
    MethodArgument argument;
  };
  const Case cases[] = {
      {"Reset", MethodParameter::None, {}},
      {"Level", MethodParameter::Int, int32_t{-7}},
      {"Note", MethodParameter::String, std::string("by value")},
      {"Speed", MethodParameter::Float, 1.5f},
      {"Lock", MethodParameter::Bool, true},
  };
  // This dial belongs to no scene, so the test invokes just those methods that touch the dial's
  // own data.
  Dial dial;
  for (const Case& c : cases) {
    const int index = list.FindMethod(c.method);
    // Must be fatal: a missing name gives -1, which would turn into a huge index in the casts
    // below.
    ASSERT_GE(index, 0) << c.method;
    EXPECT_EQ(list.methodParameter(static_cast<size_t>(index)), c.parameter) << c.method;
    list.InvokeMethod(static_cast<size_t>(index), dial, c.argument);
  }
  // Kept out of the table because Label writes to labels, not to the journal compared next.
  list.InvokeMethod(static_cast<size_t>(list.FindMethod("Label")), dial, std::string("const"));
  // std::to_string prints a float with six decimals, so 1.5f reads 1.500000.
  EXPECT_EQ(dial.journal, (std::vector<std::string>{"Reset", "Level(-7)", "Note(by value)", "Speed(1.500000)", "Lock(true)"}));
  EXPECT_EQ(*dial.labels, (std::vector<std::string>{"const"}));
}

class MethodBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Layers and registry are filled before Assets is built on them. If loading fails, SetUp
    // returns here with assets still null, and gtest skips the test body.
    ASSERT_TRUE(LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                               harness.engine().layers())
                    .ok());
    registry.Register<Dial>("Dial");
    assets = std::make_unique<Assets>(registry, harness.engine().layers(), files.root());
  }
  // Three dials a, b, c on one root; `fieldsOfA` are the first dial's fields.
  LoadResult<SceneObject*> Make(const std::string& fieldsOfA) {
    // The text is spliced in unquoted, so fieldsOfA must be a complete JSON object. B refers to c
    // before c appears, so references have to resolve forwards too.
    files.Write("templates/dials.json", R"({"objects": [{"name": "Dials", "children": [
        {"name": "A", "components": [{"type": "Dial", "id": "a", "fields": )" + fieldsOfA + R"(}]},
        {"name": "B", "components": [{"type": "Dial", "id": "b", "fields": {"next": {"ref": "c"}}}]},
        {"name": "C", "components": [{"type": "Dial", "id": "c"}]}]}]})");
    return assets->Instantiate(harness.scene(), "templates/dials");
  }
  static Dial* DialAt(SceneObject* root, const char* name) {
    // The name must be that of a living child: Find gives null otherwise, and the result is used
    // unchecked.
    return root->transform()->Find(name)->gameObject()->GetComponent<Dial>();
  }

  test::TempAssets files{"scene-binding"};
  Harness harness;
  TypeRegistry registry;
  // Declared last and so destroyed first, before the registry, layers and folder it was built
  // from.
  std::unique_ptr<Assets> assets;
};

TEST_F(MethodBindingTest, AWholeNumberEventHandsItsValueOnBesideConstants) {
  auto made = Make(R"({"onTurn": [
      {"target": {"ref": "b"}, "method": "Level"},
      {"// why": "a comment key", "target": {"ref": "b"}, "method": "Speed", "argument": 3},
      {"target": {"ref": "b"}, "method": "Level", "argument": 12},
      {"target": {"ref": "b"}, "method": "Reset"}]})");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  // Calls without an argument receive the raised 5, and an authored argument replaces it, hence
  // Level(5) and then Level(12). The whole number 3 is accepted for a float parameter, and Reset
  // takes no value at all.
  DialAt(made.value(), "A")->onTurn.Raise(5);
  EXPECT_EQ(DialAt(made.value(), "B")->journal,
            (std::vector<std::string>{"Level(5)", "Speed(3.000000)", "Level(12)", "Reset"}));
}

TEST_F(MethodBindingTest, ATargetDestroyedByAnEarlierCallOfTheSameRaiseIsSkipped) {
  auto made = Make(R"({"onTurn": [
      {"target": {"ref": "b"}, "method": "DropNext"},
      {"target": {"ref": "c"}, "method": "Reset"},
      {"target": {"ref": "b"}, "method": "Reset"}]})");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  Dial* b = DialAt(made.value(), "B");
  DialAt(made.value(), "A")->onTurn.Raise(1);
  EXPECT_EQ(made.value()->transform()->Find("C"), nullptr);
  // DropNext leaves no line of its own. The single Reset is the third call, which proves that
  // skipping the dead target does not end the raise.
  EXPECT_EQ(b->journal, (std::vector<std::string>{"Reset"}));
}

TEST_F(MethodBindingTest, AConstantOutsideTheParameterRangeIsALoadError) {
  // 3000000000 exceeds the int32_t maximum of 2147483647. The template is refused when loaded,
  // before any event is raised.
  auto made = Make(R"({"onTurn": [{"target": {"ref": "b"}, "method": "Level", "argument": 3000000000}]})");
  ASSERT_FALSE(made.ok());
  // The path leads to the exact value: first object, child A, its first component, entry 0 of
  // onTurn.
  EXPECT_EQ(made.error().pointer, "/objects/0/children/0/components/0/fields/onTurn/0/argument");
  EXPECT_NE(made.error().message.find("2147483647"), std::string::npos) << made.error().message;
}

}  // namespace
}  // namespace kp
