/*
 * Scene files can bind a control's events to methods of components, and these tests cover that
 * binding from JSON text to the calls made. Each test writes a scene or template file, loads it
 * through Assets, raises events by taps, setters or Raise(), and reads what the Receiver
 * components wrote in their journals. A call either passes on the event's own value or a constant
 * "argument" from the file. The parameterised tests at the end load faulty calls and check the
 * file, JSON pointer and message of the load error.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiSystem.h"
#include "support/TempAssets.h"

namespace kp {
namespace {

// A component whose methods a screen binds; each call is written down.
class Receiver : public Component {
 public:
  // One list for all methods, so a comparison checks the order of calls across methods as well as
  // their values.
  std::vector<std::string> journal;

  void Ping() { journal.push_back("Ping"); }
  void SetFlag(bool on) { journal.push_back(on ? "SetFlag(true)" : "SetFlag(false)"); }
  void SetName(const std::string& name) { journal.push_back("SetName(" + name + ")"); }
  void SetLevel(int32_t level) { journal.push_back("SetLevel(" + std::to_string(level) + ")"); }
  // std::to_string prints a float with six decimals, so 0.25 is recorded as "0.250000".
  void SetVolume(float volume) { journal.push_back("SetVolume(" + std::to_string(volume) + ")"); }

  // The names given here are what a scene file writes under "method". The UnknownMethod case
  // expects the error text to list them in this order with their parameter types, so renaming or
  // reordering them changes that message.
  static void Describe(FieldList<Receiver>& f) {
    f.Method("Ping", &Receiver::Ping)
        .Method("SetFlag", &Receiver::SetFlag)
        .Method("SetName", &Receiver::SetName)
        .Method("SetLevel", &Receiver::SetLevel)
        .Method("SetVolume", &Receiver::SetVolume);
  }
};

// A screen file: an overlay canvas at one pixel per unit with two receivers
// ("finish" and "other") and the controls given, each a child object.
std::string Screen(const std::string& controls) {
  // The controls text is pasted into the "children" array after Finish and Other, so it must hold
  // at least one object, with commas between several. The first control is therefore child 2,
  // which the error tests rely on. Finish's Receiver has its own id and can be named directly,
  // while Other's can only be reached through the object's id plus "component".
  return R"({"objects": [{"name": "Screen", "layer": "UI", "components": [
      {"type": "RectTransform"}, {"type": "Canvas"},
      {"type": "CanvasScaler", "fields": {"uiScaleMode": "ConstantPixelSize", "scaleFactor": 1}}],
    "children": [
      {"name": "Finish", "id": "finish", "components": [{"type": "Receiver", "id": "receiver"}]},
      {"name": "Other", "id": "other", "components": [{"type": "Receiver"}]},
      )" + controls +
         "]}]}";
}

// A control object filling the middle of the 720 x 1280 screen.
std::string Control(const std::string& name, const std::string& component) {
  // The component text is pasted in as raw JSON and must be a complete object. It comes after
  // RectTransform and Image, at index 2.
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [300, 120]}}, {"type": "Image"}, )" +
         component + "]}";
}

// Holds a whole engine with input, UI and a temporary asset folder, so a test can go from file
// text to a finished click.
class EventBindingTest : public ::testing::Test {
 protected:
  static constexpr Vec2 kCenter{360, 640};

  void SetUp() override {
    // Layer names are loaded first because the screens put their root on the "UI" layer by name.
    ASSERT_TRUE(LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                               harness.engine().layers())
                    .ok());
    RegisterUiComponents(registry);
    // This string is the "type" that scene files use for the component, so it must be registered
    // before a file that names it is loaded.
    registry.Register<Receiver>("Receiver");
    assets = std::make_unique<Assets>(registry, harness.engine().layers(), files.root());
    harness.engine().AddSystem(&input);
    harness.engine().AddSystem(&ui);
    input.SetSource(&script);
  }
  // The systems are members declared after the harness and so are destroyed before it. They leave
  // the engine here, in reverse order of adding, while both sides still exist.
  void TearDown() override {
    harness.engine().RemoveSystem(&ui);
    harness.engine().RemoveSystem(&input);
  }

  SceneObject* Make(const std::string& path, const std::string& text) {
    files.Write(path + ".json", text);
    auto made = assets->Instantiate(harness.scene(), path);
    // ASSERT_* can't be used in a function that returns a value, so a failed load is recorded here
    // and nullptr returned. Callers stop on that with their own ASSERT_NE.
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    if (!made.ok()) return nullptr;
    // Lays the canvas out at once, before the first tap needs the controls' places. A root without
    // a Canvas is returned as it is.
    if (auto* canvas = made.value()->GetComponent<Canvas>()) canvas->UpdateCanvas();
    return made.value();
  }
  // The named child must exist under root, since the result of Find is used directly.
  static Receiver* ReceiverAt(SceneObject* root, const char* name) {
    return root->transform()->Find(name)->gameObject()->GetComponent<Receiver>();
  }
  template <class T>
  static T* ControlAt(SceneObject* root, const char* name) {
    return root->transform()->Find(name)->gameObject()->GetComponent<T>();
  }
  // The script only queues the tap, and the two steps play its press and release.
  void Tap(Vec2 at = kCenter) {
    script.Tap(at);
    harness.Step(2);
  }

  // The order of these members matters: ui is built from the harness's engine and from input, so
  // both come before it. The files come first and so outlive everything that loads from them.
  test::TempAssets files{"ui-binding"};
  Harness harness;
  TypeRegistry registry;
  std::unique_ptr<Assets> assets;
  Input input;
  UiSystem ui{harness.engine(), input};
  ScriptedInput script;
};

using Journal = std::vector<std::string>;

TEST_F(EventBindingTest, AClickRunsTheAuthoredCallsOnceInOrderThenTheRuntimeListeners) {
  // "finish" with a component name and "receiver" alone lead to the same Receiver by two routes.
  // Its journal thus shows the order of the first two calls, and the third goes to the other
  // object.
  SceneObject* screen = Make("scenes/lose", Screen(Control("Lose", R"(
      {"type": "Button", "fields": {"onClick": [
         {"target": {"ref": "finish", "component": "Receiver"}, "method": "Ping"},
         {"target": {"ref": "receiver"}, "method": "SetFlag", "argument": true},
         {"target": {"ref": "other", "component": "Receiver"}, "method": "SetName", "argument": "lost"}]}})")));
  ASSERT_NE(screen, nullptr);
  Receiver* finish = ReceiverAt(screen, "Finish");
  Receiver* other = ReceiverAt(screen, "Other");
  auto* button = ControlAt<Button>(screen, "Lose");
  button->onClick.Add([&] { finish->journal.push_back("listener"); });

  Tap();
  EXPECT_EQ(finish->journal, (Journal{"Ping", "SetFlag(true)", "listener"}));
  EXPECT_EQ(other->journal, (Journal{"SetName(lost)"}));

  // Clearing the run-time listeners leaves the authored calls bound.
  button->onClick.Clear();
  Tap();
  EXPECT_EQ(finish->journal, (Journal{"Ping", "SetFlag(true)", "listener", "Ping", "SetFlag(true)"}));
}

TEST_F(EventBindingTest, TheEndOfAnEditHandsTheTypedTextOn) {
  // Neither call has an "argument", so SetName receives the text that the event itself carries.
  SceneObject* screen = Make("scenes/name", Screen(Control("Name", R"(
      {"type": "InputField", "fields": {
         "onEndEdit": [{"target": {"ref": "receiver"}, "method": "SetName"}],
         "onValueChanged": [{"target": {"ref": "other", "component": "Receiver"}, "method": "SetName"}]}})")));
  ASSERT_NE(screen, nullptr);
  Tap();
  ASSERT_TRUE(ControlAt<InputField>(screen, "Name")->isFocused());
  // The two Type calls arrive as separate changes, which gives Other "An" and then "Ann". Return
  // ends the edit, so Finish is called once with the whole text.
  script.Type("An").Type("n").Key(TextKey::Return);
  harness.Step(3);
  EXPECT_EQ(ReceiverAt(screen, "Finish")->journal, (Journal{"SetName(Ann)"}));
  EXPECT_EQ(ReceiverAt(screen, "Other")->journal, (Journal{"SetName(An)", "SetName(Ann)"}));
}

TEST_F(EventBindingTest, EachControlHandsItsOwnValueOrAConstant) {
  // Each event mixes two kinds of call. SetFlag and SetVolume take the control's value, SetLevel
  // gets the constant -3 in place of the toggle's bool, and Ping takes nothing, so the slider's
  // value is dropped for it.
  SceneObject* screen = Make("scenes/settings", Screen(
      Control("Music", R"({"type": "Toggle", "fields": {"isOn": true, "onValueChanged": [
          {"target": {"ref": "receiver"}, "method": "SetFlag"},
          {"target": {"ref": "receiver"}, "method": "SetLevel", "argument": -3}]}})") + "," +
      Control("Volume", R"({"type": "Slider", "fields": {"onValueChanged": [
          {"target": {"ref": "other", "component": "Receiver"}, "method": "SetVolume"},
          {"target": {"ref": "other", "component": "Receiver"}, "method": "Ping"}]}})") + "," +
      R"({"name": "Chest", "components": [{"type": "RectTransform"}, {"type": "EventTrigger", "fields": {
          "onPointerDown": [{"target": {"ref": "receiver"}, "method": "Ping"}],
          "onPointerUp": [{"target": {"ref": "receiver"}, "method": "SetVolume", "argument": 2}]}}]})"));
  ASSERT_NE(screen, nullptr);
  Receiver* finish = ReceiverAt(screen, "Finish");
  Receiver* other = ReceiverAt(screen, "Other");

  // The file sets isOn to true, so switching off is a real change and raises the event.
  ControlAt<Toggle>(screen, "Music")->SetIsOn(false);
  EXPECT_EQ(finish->journal, (Journal{"SetFlag(false)", "SetLevel(-3)"}));
  ControlAt<Slider>(screen, "Volume")->SetValue(0.25f);
  EXPECT_EQ(other->journal, (Journal{"SetVolume(0.250000)", "Ping"}));

  finish->journal.clear();
  auto* trigger = ControlAt<EventTrigger>(screen, "Chest");
  // The handlers are called directly with default event data, so the chest needs no image or
  // pointer hit. The whole number 2 in the file is accepted for a float parameter.
  PointerEventData data;
  trigger->OnPointerDown(data);
  trigger->OnPointerUp(data);
  EXPECT_EQ(finish->journal, (Journal{"Ping", "SetVolume(2.000000)"}));
}

TEST_F(EventBindingTest, ADestroyedTargetIsSkippedAndTheOtherCallsStillRun) {
  SceneObject* screen = Make("scenes/revive", Screen(Control("NoThanks", R"(
      {"type": "Button", "fields": {"onClick": [
         {"target": {"ref": "receiver"}, "method": "Ping"},
         {"target": {"ref": "other", "component": "Receiver"}, "method": "Ping"}]}})")));
  ASSERT_NE(screen, nullptr);
  int listened = 0;
  ControlAt<Button>(screen, "NoThanks")->onClick.Add([&] { ++listened; });
  Receiver* other = ReceiverAt(screen, "Other");
  harness.scene().Destroy(screen->transform()->Find("Finish")->gameObject());
  // A frame passes between the destruction and the tap, so the click meets a target that is
  // already gone. The dead call is the first in the list, which shows that it doesn't stop the
  // second call or the listener.
  harness.Step();

  Tap();
  EXPECT_EQ(other->journal, (Journal{"Ping"}));
  EXPECT_EQ(listened, 1);
}

TEST_F(EventBindingTest, EveryCopyOfATemplateCallsItsOwnTarget) {
  // Every panel carries the same id "counter", so the reference has to be resolved within each
  // copy and not across the scene.
  files.Write("templates/panel.json", R"({"objects": [{"name": "Panel", "components": [{"type": "RectTransform"}],
      "children": [
        {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Image"},
           {"type": "Button", "fields": {"onClick": [{"target": {"ref": "counter"}, "method": "Ping"}]}}]},
        {"name": "Counter", "components": [{"type": "Receiver", "id": "counter"}]}]}]})");
  auto first = assets->Instantiate(harness.scene(), "templates/panel");
  auto second = assets->Instantiate(harness.scene(), "templates/panel");
  ASSERT_TRUE(first.ok() && second.ok());
  // This overload copies a live object instead of reading the file, so the binding must be pointed
  // at the clone's own Counter.
  SceneObject* clone = assets->Instantiate(harness.scene(), *first.value());
  ASSERT_NE(clone, nullptr);

  const std::vector<SceneObject*> panels{first.value(), second.value(), clone};
  for (size_t clicked = 0; clicked < panels.size(); ++clicked) {
    ControlAt<Button>(panels[clicked], "Go")->onClick.Raise();
    // Panels are clicked in order, so those up to the clicked one have one entry and the rest
    // none. After panel 1 the sizes are 1, 1, 0. A call sent to the wrong copy would show up as a
    // 2 or an early 1.
    for (size_t i = 0; i < panels.size(); ++i)
      EXPECT_EQ(ReceiverAt(panels[i], "Counter")->journal.size(), i <= clicked ? 1u : 0u)
          << "panel " << i << " after clicking panel " << clicked;
  }
}

TEST_F(EventBindingTest, ACopiedControlKeepsCallingATargetOutsideTheCopy) {
  SceneObject* screen = Make("scenes/start", Screen(Control("Start", R"(
      {"type": "Button", "fields": {"onClick": [{"target": {"ref": "receiver"}, "method": "Ping"}]}})")));
  ASSERT_NE(screen, nullptr);
  SceneObject* start = screen->transform()->Find("Start")->gameObject();
  // Only the button is copied, and its target under Finish is outside the copied part. With no
  // counterpart inside the copy, the reference stays on the original Receiver.
  SceneObject* copy = assets->Instantiate(harness.scene(), *start, screen->transform());
  ASSERT_NE(copy, nullptr);
  copy->GetComponent<Button>()->onClick.Raise();
  EXPECT_EQ(ReceiverAt(screen, "Finish")->journal, (Journal{"Ping"}));
}

// One faulty control and the error expected for it. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct BadCall {
  const char* name;
  std::string component;  // the control's component, second on the object
  std::string pointer;    // below the control's "fields"
  // Each of these must occur somewhere in the message, so the wording around them may change.
  std::vector<std::string> fragments;
};

class EventBindingErrorTest : public EventBindingTest, public ::testing::WithParamInterface<BadCall> {};

TEST_P(EventBindingErrorTest, ABadCallIsALoadErrorNamingFileAndPointer) {
  const BadCall& bad = GetParam();
  // Written without Control() so that no Image comes between. The faulty component is then at
  // index 1, behind RectTransform, as the pointer below expects. The id "control" lets a case aim
  // a call at the control itself.
  files.Write("scenes/bad.json", Screen(R"({"name": "Control", "id": "control", "components": [{"type": "RectTransform"}, )" +
                                        bad.component + "]}"));
  // The error must come from loading alone, before anything is instantiated.
  auto loaded = assets->LoadTemplate("scenes/bad");
  ASSERT_FALSE(loaded.ok());
  const LoadError& error = loaded.error();
  EXPECT_EQ(error.file, (files.root() / "scenes/bad.json").string());
  // For UnknownMethod the whole pointer is
  // /objects/0/children/2/components/1/fields/onClick/0/method.
  EXPECT_EQ(error.pointer, "/objects/0/children/2/components/1/fields" + bad.pointer);
  for (const std::string& fragment : bad.fragments)
    EXPECT_NE(error.message.find(fragment), std::string::npos) << error.message << "\nlacks: " << fragment;
}

// Wraps a single call in the list, so its errors are found under /onClick/0.
std::string ButtonCalls(const std::string& call) {
  return R"({"type": "Button", "fields": {"onClick": [)" + call + "]}}";
}

// The pointer goes as deep as the fault allows. A wrong method, argument or target is named by its
// own key, while a missing key, or an event value that doesn't suit the method, is reported at the
// call itself, such as /onClick/0.
INSTANTIATE_TEST_SUITE_P(
    Calls, EventBindingErrorTest,
    ::testing::Values(
        BadCall{"UnknownMethod", ButtonCalls(R"({"target": {"ref": "receiver"}, "method": "Pong"})"),
                "/onClick/0/method",
                {"method of Receiver", "'Pong'", "Ping, SetFlag(bool), SetName(string), SetLevel(int)"}},
        BadCall{"TargetTypeHasNoMethods",
                ButtonCalls(R"({"target": {"ref": "control", "component": "Button"}, "method": "Ping"})"),
                "/onClick/0/method", {"Button has no methods a scene may call"}},
        BadCall{"ArgumentOfTheWrongType",
                ButtonCalls(R"({"target": {"ref": "receiver"}, "method": "SetFlag", "argument": "yes"})"),
                "/onClick/0/argument", {"expected a boolean for Receiver.SetFlag, found a string"}},
        BadCall{"FractionForAWholeNumber",
                ButtonCalls(R"({"target": {"ref": "receiver"}, "method": "SetLevel", "argument": 2.5})"),
                "/onClick/0/argument", {"whole number"}},
        BadCall{"ArgumentForAMethodWithout",
                ButtonCalls(R"({"target": {"ref": "receiver"}, "method": "Ping", "argument": 1})"),
                "/onClick/0/argument", {"no \"argument\"", "Receiver.Ping"}},
        BadCall{"AClickHandsNoValueOn", ButtonCalls(R"({"target": {"ref": "receiver"}, "method": "SetFlag"})"),
                "/onClick/0", {"expected an \"argument\" (a boolean)", "hands on no value"}},
        BadCall{"AnEndOfEditHandsOnAString",
                R"({"type": "InputField", "fields": {"onEndEdit": [{"target": {"ref": "receiver"}, "method": "SetFlag"}]}})",
                "/onEndEdit/0", {"hands on a string"}},
        BadCall{"TargetIsAnObject", ButtonCalls(R"({"target": {"ref": "finish"}, "method": "Ping"})"),
                "/onClick/0/target", {"expected a component", "'finish' is an object"}},
        BadCall{"TargetIsMissing", ButtonCalls(R"({"method": "Ping"})"), "/onClick/0", {"\"target\" is missing"}},
        BadCall{"NotAList", R"({"type": "Button", "fields": {"onClick": {"method": "Ping"}}})", "/onClick",
                {"an array of calls"}}),
    [](const ::testing::TestParamInfo<BadCall>& info) { return info.param.name; });

}  // namespace
}  // namespace kp
