/*
 * Pins down when component callbacks run and in which order. Logging components append a line per
 * callback to a shared journal, and the tests compare it with exact sequences after creating,
 * enabling, destroying or stepping. Further tests cover the mask of per-frame callbacks, the
 * fixed-step loop and component lookup through parents and children.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/Harness.h"

namespace kp {
namespace {

// Records every callback as "<object>.<callback>" into a shared journal.
struct Journal {
  std::vector<std::string> lines;
  void Add(const SceneObject* o, const char* what) { lines.push_back(o->name() + "." + what); }
  // Hands out the lines and leaves the journal empty, so the next comparison sees just the calls
  // made since. A bare Take() drops setup noise.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

class Logger : public Component {
 public:
  explicit Logger(Journal* j) : journal(j) {}
  // The line is written before the hook runs, so whatever the hook triggers shows up after it in
  // the journal.
  void Awake() override { journal->Add(gameObject(), "Awake"); if (onAwake) onAwake(*this); }
  void OnEnable() override { journal->Add(gameObject(), "OnEnable"); }
  void Start() override { journal->Add(gameObject(), "Start"); }
  void Update() override { journal->Add(gameObject(), "Update"); if (onUpdate) onUpdate(*this); }
  void FixedUpdate() override { journal->Add(gameObject(), "FixedUpdate"); }
  void LateUpdate() override { journal->Add(gameObject(), "LateUpdate"); }
  void OnDisable() override { journal->Add(gameObject(), "OnDisable"); }
  void OnDestroy() override { journal->Add(gameObject(), "OnDestroy"); }
  Journal* journal;
  std::function<void(Logger&)> onAwake;
  std::function<void(Logger&)> onUpdate;
};

// Only Awake/Start: never placed on the update lists.
class Quiet : public Component {};

using Lines = std::vector<std::string>;

class LifecycleTest : public ::testing::Test {
 protected:
  Harness h;
  Journal j;

  // Builds root{a{a1}, b} under construction, like the template loader does.
  SceneObject* BuildTree(bool bActive = true) {
    Scene& s = h.scene();
    SceneObject* root = s.CreateObjectUnderConstruction("root");
    SceneObject* a = s.CreateObjectUnderConstruction("a", root->transform());
    SceneObject* a1 = s.CreateObjectUnderConstruction("a1", a->transform());
    SceneObject* b = s.CreateObjectUnderConstruction("b", root->transform());
    // The objects are still under construction, so adding the loggers writes nothing until
    // FinishConstruction is called on the root.
    for (SceneObject* o : {root, a, a1, b}) o->AddComponent<Logger>(&j);
    // Set before construction finishes: with false, b is inactive when the creation calls go out
    // and gets none of them.
    b->SetActive(bActive);
    return root;
  }
};

TEST_F(LifecycleTest, AddComponentCallsAwakeAndOnEnableAtOnceAndStartBeforeFirstUpdate) {
  SceneObject* o = h.Create("o");
  o->AddComponent<Logger>(&j);
  EXPECT_EQ(j.Take(), (Lines{"o.Awake", "o.OnEnable"}));
  h.engine().time().SetFixedDeltaTime(1.0f);  // no fixed step in one frame
  h.Step();
  // Start was not part of AddComponent; it waits for the next frame and runs ahead of that frame's
  // Update.
  EXPECT_EQ(j.Take(), (Lines{"o.Start", "o.Update", "o.LateUpdate"}));
  h.Step();
  EXPECT_EQ(j.Take(), (Lines{"o.Update", "o.LateUpdate"}));
}

TEST_F(LifecycleTest, TreeGetsCreationCallsInHierarchyOrderOnlyWhenFinished) {
  SceneObject* root = BuildTree();
  EXPECT_TRUE(j.lines.empty());
  h.scene().FinishConstruction(root);
  // Depth first, parent before child: a1 comes before its uncle b, and each object finishes Awake
  // and OnEnable before the next one begins.
  EXPECT_EQ(j.Take(), (Lines{"root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake", "a1.OnEnable",
                             "b.Awake", "b.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectGetsNoCallsUntilActivatedAndAwakeOnlyOnce) {
  SceneObject* root = BuildTree(/*bActive=*/false);
  h.scene().FinishConstruction(root);
  j.Take();
  SceneObject* b = root->transform()->Find("b")->gameObject();
  // The first activation delivers the Awake that was held back. The later off and on cycle brings
  // OnDisable and OnEnable alone.
  b->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"b.Awake", "b.OnEnable"}));
  b->SetActive(false);
  b->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"b.OnDisable", "b.OnEnable"}));
}

TEST_F(LifecycleTest, AwakeThatHidesALaterSiblingPreventsItsAwake) {
  SceneObject* root = BuildTree();
  auto* rootLogger = root->GetComponent<Logger>();
  // Root wakes first, so this runs while the others are still waiting. The active state of b must
  // therefore be read when its turn comes, not collected up front.
  rootLogger->onAwake = [](Logger& self) { self.transform()->Find("b")->gameObject()->SetActive(false); };
  h.scene().FinishConstruction(root);
  Lines got = j.Take();
  EXPECT_EQ(std::count(got.begin(), got.end(), "b.Awake"), 0);
  // Hiding b must not cut the walk short for the other branch.
  EXPECT_EQ(std::count(got.begin(), got.end(), "a1.Awake"), 1);
}

TEST_F(LifecycleTest, ObjectCreatedInsideAwakeGetsItsCallsBeforeThatAwakeReturns) {
  SceneObject* outer = h.scene().CreateObjectUnderConstruction("outer");
  auto* logger = outer->AddComponent<Logger>(&j);
  logger->onAwake = [this](Logger& self) {
    SceneObject* inner = self.scene()->CreateObjectUnderConstruction("inner");
    inner->AddComponent<Logger>(&j);
    self.scene()->FinishConstruction(inner);
    j.lines.push_back("outer.AwakeReturns");
  };
  h.scene().FinishConstruction(outer);
  // The nested construction completes inside outer's Awake, while outer's own OnEnable has to wait
  // until that Awake returns.
  EXPECT_EQ(j.Take(), (Lines{"outer.Awake", "inner.Awake", "inner.OnEnable", "outer.AwakeReturns", "outer.OnEnable"}));
  h.engine().time().SetFixedDeltaTime(1.0f);
  h.Step();
  Lines frame = j.Take();
  // Fatal, because the lines below index the first two entries.
  ASSERT_GE(frame.size(), 2u);
  // Starts come in the order the components were enabled.
  EXPECT_EQ(frame[0], "inner.Start");
  // inner was enabled during outer's Awake, before outer's own OnEnable, so it is ahead in the
  // queue.
  EXPECT_EQ(frame[1], "outer.Start");
}

TEST_F(LifecycleTest, DisabledComponentStartsOnlyOnceEnabled) {
  SceneObject* o = h.Create("o");
  auto* logger = o->AddComponent<Logger>(&j);
  // Disabled before any frame ran, so Start is still owed. It is postponed, not lost, and arrives
  // in the first frame after enabling.
  logger->SetEnabled(false);
  h.engine().time().SetFixedDeltaTime(1.0f);
  h.Step();
  EXPECT_EQ(j.Take(), (Lines{"o.Awake", "o.OnEnable", "o.OnDisable"}));
  logger->SetEnabled(true);
  h.Step();
  EXPECT_EQ(j.Take(), (Lines{"o.OnEnable", "o.Start", "o.Update", "o.LateUpdate"}));
}

TEST_F(LifecycleTest, DeferredDestroyEmptiesHandlesAtOnceButStaysVisibleUntilEndOfFrame) {
  SceneObject* parent = h.Create("parent");
  SceneObject* child = h.Create("child", parent->transform());
  parent->AddComponent<Logger>(&j);
  child->AddComponent<Logger>(&j);
  h.engine().time().SetFixedDeltaTime(1.0f);
  // Uses up Start and the first updates, so that the journal holds nothing but destruction calls
  // later.
  h.Step();
  j.Take();
  Handle<SceneObject> handle(parent);
  Handle<Logger> childLogger(child->GetComponent<Logger>());
  // Destroying the parent covers its subtree: the handle to the child's logger empties too,
  // although only the parent was passed.
  h.scene().Destroy(parent);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(childLogger);
  // Handles and queries disagree on purpose until the frame ends: both loggers are still found
  // here.
  EXPECT_EQ(h.scene().FindObjectsOfType<Logger>().size(), 2u);
  EXPECT_TRUE(j.lines.empty());  // callbacks wait for the end of the frame
  h.Step();
  // Children go before their parent, each with OnDisable ahead of OnDestroy. No Update line
  // appears for either in their last frame.
  EXPECT_EQ(j.Take(), (Lines{"child.OnDisable", "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"}));
  EXPECT_TRUE(h.scene().FindObjectsOfType<Logger>().empty());
  EXPECT_TRUE(h.scene().objects().empty());
}

TEST_F(LifecycleTest, DestroyImmediateLeavesQueriesAtOnce) {
  SceneObject* o = h.Create("o");
  o->AddComponent<Logger>(&j);
  j.Take();
  h.scene().DestroyImmediate(o);
  // Both callbacks ran inside the call; no frame step is needed.
  EXPECT_EQ(j.Take(), (Lines{"o.OnDisable", "o.OnDestroy"}));
  EXPECT_TRUE(h.scene().FindObjectsOfType<Logger>().empty());
  EXPECT_EQ(h.scene().Find("o"), nullptr);
}

TEST_F(LifecycleTest, DestroyDuringUpdateOfAnotherSkipsItsRemainingCallbacks) {
  SceneObject* a = h.Create("a");
  SceneObject* b = h.Create("b");
  auto* la = a->AddComponent<Logger>(&j);
  b->AddComponent<Logger>(&j);
  h.engine().time().SetFixedDeltaTime(1.0f);
  h.Step();
  j.Take();
  // a was created first, so this hook runs before b's turn in the same update pass. Exactly one
  // frame may run with it, because b is a raw pointer to an object the first call destroys.
  la->onUpdate = [b](Logger& self) { self.scene()->DestroyImmediate(b); };
  h.Step();
  // b gets neither Update nor LateUpdate, while a carries on with its own LateUpdate.
  EXPECT_EQ(j.Take(), (Lines{"a.Update", "b.OnDisable", "b.OnDestroy", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsAndUpdatesNextFrame) {
  SceneObject* a = h.Create("a");
  auto* la = a->AddComponent<Logger>(&j);
  h.engine().time().SetFixedDeltaTime(1.0f);
  h.Step();
  j.Take();
  la->onUpdate = [this](Logger& self) {
    self.onUpdate = nullptr;
    self.scene()->CreateObject("late")->AddComponent<Logger>(&j);
  };
  h.Step();
  // The new component wakes at once inside a.Update but takes no part in the rest of this frame,
  // not even LateUpdate.
  EXPECT_EQ(j.Take(), (Lines{"a.Update", "late.Awake", "late.OnEnable", "a.LateUpdate"}));
  h.Step();
  // The pending Start precedes all updates of the frame, including that of the older component.
  EXPECT_EQ(j.Take(), (Lines{"late.Start", "a.Update", "late.Update", "a.LateUpdate", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, TimedDestroyCountsScaledSeconds) {
  SceneObject* o = h.Create("o");
  Handle<SceneObject> handle(o);
  h.scene().Destroy(o, 0.5f);
  h.engine().time().SetTimeScale(0);
  // Two seconds at scale 0 add nothing to the 0.5 second countdown.
  h.RunSeconds(2);
  EXPECT_TRUE(handle);
  h.engine().time().SetTimeScale(1);
  // After scaling resumes, 0.45 s is short of the delay and another 0.1 s makes 0.55 s, which is
  // past it.
  h.RunSeconds(0.45);
  EXPECT_TRUE(handle);
  h.RunSeconds(0.1);
  EXPECT_FALSE(handle);
  EXPECT_TRUE(h.scene().objects().empty());
}

TEST_F(LifecycleTest, SceneReplacementFinishesOldCallbacksBeforeNewCreationAndKeepsPersistentObjects) {
  SceneObject* old = h.Create("old");
  old->AddComponent<Logger>(&j);
  SceneObject* kept = h.Create("kept");
  kept->AddComponent<Logger>(&j);
  h.scene().DontDestroyOnLoad(kept);
  j.Take();
  h.engine().ReplaceScene("next", 1, [this](Scene& s) { s.CreateObject("fresh")->AddComponent<Logger>(&j); });
  // No line for kept: it is neither taken down nor woken a second time by the change of scene.
  EXPECT_EQ(j.Take(), (Lines{"old.OnDisable", "old.OnDestroy", "fresh.Awake", "fresh.OnEnable"}));
  EXPECT_EQ(h.scene().name(), "next");
  ASSERT_NE(h.scene().Find("kept"), nullptr);
  // The two are kept and fresh; old is gone.
  EXPECT_EQ(h.scene().FindObjectsOfType<Logger>().size(), 2u);
}

TEST(ComponentCallbacks, OnlyOverriddenPerFrameCallbacksAreListed) {
  EXPECT_EQ(ComponentCallbacksOf<Quiet>(), 0u);
  // Logger also overrides Awake, Start and the enable and destroy callbacks, but those add no bits
  // to the mask.
  EXPECT_EQ(ComponentCallbacksOf<Logger>(), kCallsUpdate | kCallsFixedUpdate | kCallsLateUpdate);
}

TEST(FrameLoop, FixedStepsFollowScaledTimeAndReadTheStepAsDelta) {
  struct Stepper : Component {
    void FixedUpdate() override { deltas.push_back(time().deltaTime()); }
    std::vector<float> deltas;
  };
  Harness h;
  auto* s = h.Create("s")->AddComponent<Stepper>();
  h.RunSeconds(1.0);
  // One second at 0.02 s per step gives 50; the tolerance of one allows for rounding at the frame
  // borders.
  EXPECT_NEAR(static_cast<double>(s->deltas.size()), 50.0, 1.0);
  for (float d : s->deltas) EXPECT_FLOAT_EQ(d, 0.02f);
  s->deltas.clear();
  h.engine().time().SetFixedDeltaTime(0.01f);
  h.RunSeconds(1.0);
  EXPECT_NEAR(static_cast<double>(s->deltas.size()), 100.0, 1.0);
  s->deltas.clear();
  h.engine().time().SetTimeScale(0);
  h.RunSeconds(1.0);
  EXPECT_TRUE(s->deltas.empty());
  // One long frame catches up at most the capped frame time.
  h.engine().time().SetTimeScale(1);
  h.engine().time().SetFixedDeltaTime(0.02f);
  // Uncapped, five seconds would be 250 steps of 0.02 s. At most 17 are accepted, which is 0.34 s
  // of simulated time.
  h.engine().Frame(5.0f);
  EXPECT_LE(s->deltas.size(), 17u);
}

// Not derived from Component, so finding it takes a cast across to another base.
struct IDamage {
  virtual ~IDamage() = default;
  virtual void Hit() = 0;
};
struct Target : Component, IDamage {
  void Hit() override { ++hits; }
  int hits = 0;
};

TEST(ComponentLookup, InterfacesAreFoundOnSelfParentsAndChildren) {
  Harness h;
  SceneObject* root = h.Create("root");
  SceneObject* mid = h.Create("mid", root->transform());
  SceneObject* leaf = h.Create("leaf", mid->transform());
  auto* t = root->AddComponent<Target>();
  auto* deep = leaf->AddComponent<Target>();
  // The upward search begins at the object itself: leaf finds its own target, while mid has none
  // and reaches root's.
  EXPECT_EQ(leaf->GetComponentInParent<IDamage>(), deep);
  EXPECT_EQ(mid->GetComponentInParent<IDamage>(), t);
  EXPECT_EQ(root->GetComponentInChildren<Target>(), t);
  EXPECT_EQ(mid->GetComponentInChildren<IDamage>(), deep);
  EXPECT_EQ(root->GetComponentsInChildren<IDamage>().size(), 2u);
  // Switching off mid also hides leaf below it, leaving root's target as the single active one.
  // Passing true counts inactive objects as well.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<IDamage>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<IDamage>(true).size(), 2u);
  EXPECT_EQ(h.scene().FindObjectsOfType<IDamage>().size(), 1u);
  EXPECT_EQ(h.scene().FindObjectsOfType<IDamage>(true).size(), 2u);
  Handle<IDamage> weak(deep);
  ASSERT_TRUE(weak);
  weak->Hit();
  EXPECT_EQ(deep->hits, 1);
  // The deferred destroy empties a handle typed on the interface at once, just like one typed on
  // the class.
  h.scene().Destroy(leaf);
  EXPECT_FALSE(weak);
}

}  // namespace
}  // namespace kp
