/*
 * Drives scene loading from a build list and scene files on disk: by index, by name, from inside a
 * component, in the background, with kept objects and with bad input. Components made by the
 * loader write their callbacks to a shared journal, which the fixture points at its own list while
 * a test runs. Tests empty that list after their setup steps and then compare the callback order,
 * so the expected lines depend on the objects in the test data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/scenes/SceneManager.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using Lines = std::vector<std::string>;

// Components made by the loader take no constructor arguments: they log here.
std::vector<std::string>* journal = nullptr;

// Without a journal the callback is ignored, so components may outlive the fixture's list.
void Note(const Component& c, const std::string& what) {
  if (journal) journal->push_back(c.gameObject()->name() + "." + what);
}

class Recorder : public Component {
 public:
  void Awake() override { Note(*this, "Awake"); }
  void OnEnable() override { Note(*this, "OnEnable"); }
  void OnDisable() override { Note(*this, "OnDisable"); }
  void OnDestroy() override { Note(*this, "OnDestroy"); }
};

// Once enabled, asks for `scene` from its first Update.
class Switcher : public Component {
 public:
  // The flag goes up before the request, so later frames never ask again, even after a refusal.
  // The manager is looked up through the engine because the loader has no way to pass it in.
  void Update() override {
    if (asked) return;
    asked = true;
    auto result = SceneManager::Of(*engine())->LoadScene(std::string_view(scene));
    Note(*this, result.ok() ? "asked" : "refused");
  }
  void LateUpdate() override { Note(*this, "LateUpdate"); }

  std::string scene;
  bool asked = false;
  // Gives the loader the name under which it fills the member; a value of the wrong type is
  // reported under this name, as the broken scene shows.
  static void Describe(FieldList<Switcher>& f) { f.Field("scene", &Switcher::scene); }
};

class SceneManagerTest : public ::testing::Test {
 protected:
  // Layers and component types are set up here because scene files refer to them by name, so both
  // must be known before a test loads one.
  SceneManagerTest() {
    auto layers = LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json",
                                 h.engine().layers());
    EXPECT_TRUE(layers.ok());
    registry.Register<Recorder>("Recorder");
    registry.Register<Switcher>("Switcher");
    h.engine().AddSystem(&assets);
    auto list = scenes.LoadBuildList();
    EXPECT_TRUE(list.ok()) << (list.ok() ? "" : list.error().ToString());
    journal = &lines;
  }
  ~SceneManagerTest() override {
    // The list is destroyed before h, so a callback fired while the harness goes down would
    // otherwise write into a dead vector.
    journal = nullptr;
    // The engine was given a pointer to assets, which also dies before h, so it has to be
    // withdrawn here.
    h.engine().RemoveSystem(&assets);
  }

  // Hands over the lines gathered since the last call and leaves the list empty, so each
  // expectation covers one step only.
  Lines Take() { return std::exchange(lines, {}); }
  Scene& active() { return h.engine().scene(); }

  // Declaration order matters: assets is built from the registry and the engine's layers, and
  // scenes from the engine and assets. Each is therefore constructed after what it uses and
  // destroyed before it.
  Harness h;
  Lines lines;
  TypeRegistry registry;
  Assets assets{registry, h.engine().layers(), std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "tests/platform/scenes/data"};
  SceneManager scenes{h.engine(), assets};
};

TEST_F(SceneManagerTest, BuildListGivesIndicesAndNames) {
  ASSERT_EQ(scenes.sceneCount(), 3);
  EXPECT_EQ(scenes.scenes()[1].name, "Game");
  EXPECT_EQ(scenes.scenes()[1].path, "scenes/Game");
  EXPECT_EQ(scenes.BuildIndexOf("Loading"), 0);
  EXPECT_EQ(scenes.BuildIndexOf("Nope"), -1);
  EXPECT_EQ(SceneManager::Of(h.engine()), &scenes);

  auto bad = scenes.LoadBuildList("lists/bad");
  ASSERT_FALSE(bad.ok());
  // The pointer counts from zero, so this is the second entry of the list.
  EXPECT_EQ(bad.error().pointer, "/scenes/1");
  EXPECT_EQ(bad.error().message, "expected a resource path, found 'scenes/../Game': '..' would leave the assets root");
  EXPECT_EQ(scenes.sceneCount(), 3) << "a bad list leaves the old one";
}

TEST_F(SceneManagerTest, LoadByIndexRunsEveryOldCallbackBeforeTheNewScenesCreation) {
  ASSERT_TRUE(scenes.LoadScene(0).ok());  // before the first frame: at once
  EXPECT_EQ(active().name(), "Loading");
  EXPECT_EQ(active().buildIndex, 0);
  // Each object gets Awake and OnEnable back to back before the next one starts; there is no
  // separate pass for all the Awakes.
  EXPECT_EQ(Take(), (Lines{"Loader.Awake", "Loader.OnEnable", "Bar.Awake", "Bar.OnEnable"}));

  ASSERT_TRUE(scenes.LoadScene(1).ok());
  EXPECT_EQ(active().name(), "Game");
  EXPECT_EQ(active().buildIndex, 1);
  EXPECT_EQ(Take(), (Lines{"Loader.OnDisable", "Loader.OnDestroy", "Bar.OnDisable", "Bar.OnDestroy", "Hud.Awake",
                           "Hud.OnEnable", "World.Awake", "World.OnEnable", "Crate.Awake", "Crate.OnEnable"}));
  SceneObject* crate = active().Find("Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->transform()->position(), Vec3(0, 0, 3));
}

TEST_F(SceneManagerTest, LoadFromAComponentTakesEffectAtTheEndOfTheFrame) {
  ASSERT_TRUE(scenes.LoadScene("Loading").ok());
  // The Switcher stays idle until it is enabled here. The Take that follows drops the creation
  // lines, so only the calls of the one frame are compared.
  active().Find("Loader")->GetComponent<Switcher>()->SetEnabled(true);
  Take();
  h.Step();
  // The request returns at once; the frame finishes (LateUpdate) in the old scene.
  EXPECT_EQ(Take(), (Lines{"Loader.asked", "Loader.LateUpdate", "Loader.OnDisable", "Loader.OnDestroy",
                           "Bar.OnDisable", "Bar.OnDestroy", "Hud.Awake", "Hud.OnEnable", "World.Awake",
                           "World.OnEnable", "Crate.Awake", "Crate.OnEnable"}));
  EXPECT_EQ(active().name(), "Game");
}

TEST_F(SceneManagerTest, BackgroundLoadAdvancesOverFramesAndHoldsAtNineTenthsUntilAllowed) {
  ASSERT_TRUE(scenes.LoadScene(0).ok());
  Take();
  std::shared_ptr<AsyncOperation> load = scenes.LoadSceneAsync("Game");
  // Must be cleared before the first frame, or the load could activate as soon as its work is
  // done.
  load->allowSceneActivation = false;
  EXPECT_EQ(load->progress(), 0.0f);

  std::vector<float> progress;
  // Eight frames are more than the work needs, so entries 3 to 7 show the progress standing still
  // at 0.9.
  for (int frame = 0; frame < 8; ++frame) {
    h.Step();
    progress.push_back(load->progress());
  }
  // Read, parse, the placed crate, check: four frames of work, then waiting.
  EXPECT_LT(progress[0], progress[1]);
  EXPECT_LT(progress[1], progress[2]);
  EXPECT_LT(progress[2], 0.9f);
  for (size_t i = 3; i < progress.size(); ++i) EXPECT_FLOAT_EQ(progress[i], 0.9f) << i;
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(active().name(), "Loading");
  EXPECT_TRUE(Take().empty()) << "nothing of the new scene exists yet";

  // One frame is enough once permission is given: the old scene is torn down and the new one
  // created within the same step, which is why the first line is a disable and the last an enable.
  load->allowSceneActivation = true;
  h.Step();
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_FALSE(load->error());
  EXPECT_EQ(active().name(), "Game");
  Lines calls = Take();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "Loader.OnDisable");
  EXPECT_EQ(calls.back(), "Crate.OnEnable");
}

TEST_F(SceneManagerTest, ObjectsKeptAcrossLoadsSurvive) {
  ASSERT_TRUE(scenes.LoadScene(0).ok());
  SceneObject* bar = active().Find("Bar");
  active().DontDestroyOnLoad(bar);
  // After the load the raw pointer might dangle, so survival is checked through the handle.
  Handle<SceneObject> kept(bar);
  Take();
  ASSERT_TRUE(scenes.LoadScene(1).ok());
  ASSERT_TRUE(kept);
  Lines calls = Take();
  // rfind from position 0 is a prefix test. A kept object gets no callbacks at all, neither a
  // disable nor a second Awake.
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& l) { return l.rfind("Bar.", 0) == 0; }), 0);
  EXPECT_EQ(active().Find("Bar"), kept.get());
  EXPECT_EQ(active().Find("Loader"), nullptr);
}

TEST_F(SceneManagerTest, ABadSceneLeavesTheActiveOneAsItIs) {
  ASSERT_TRUE(scenes.LoadScene(0).ok());
  Take();

  auto unknown = scenes.LoadScene("Nope");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().message, "no scene named 'Nope' in the build's list of 3");
  auto outOfRange = scenes.LoadScene(7);
  ASSERT_FALSE(outOfRange.ok());
  EXPECT_EQ(outOfRange.error().message, "no scene with build index 7 in the build's list of 3");

  // This name is found in the list, and the load fails on the content: a number stands where the
  // first component of the first object expects its scene string.
  auto broken = scenes.LoadScene("Broken");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().pointer, "/objects/0/components/0/fields/scene");
  EXPECT_EQ(broken.error().message, "expected a string, found a number");

  // A background load has no result to return, so a failure shows as a finished operation with its
  // error set, plus one log line. The capture must be in place before the frames run.
  LogCapture log;
  auto load = scenes.LoadSceneAsync("Broken");
  EXPECT_TRUE(h.RunUntil([&] { return load->isDone(); }, 1.0));
  ASSERT_TRUE(load->error());
  EXPECT_EQ(load->error()->pointer, "/objects/0/components/0/fields/scene");
  EXPECT_EQ(log.Count(LogLevel::Error, {"Broken.json", "expected a string, found a number"}), 1u);

  // One more frame would carry out a switch left pending by the failed loads.
  h.Step();
  EXPECT_EQ(active().name(), "Loading");
  EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace kp
