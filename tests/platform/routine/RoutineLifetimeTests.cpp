/*
 * Runs coroutines on Host components through real engine frames and compares the lines they wrote
 * with an exact expected sequence. Each "label@frame:phase" line fixes when a body ran, and each
 * "destroyed" line shows when a coroutine frame was released, so the order of lines is part of
 * what is tested. TakeLines empties the log, which means a comparison covers just what happened
 * since the previous one. The tests go from starting and stopping by handle, through ends caused
 * by the component or its object, to nested routines, exceptions and changes made in the middle of
 * a pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/log/LogCapture.h"
#include "platform/routine/Routine.h"
#include "platform/routine/RoutineHandle.h"
#include "platform/routine/Waits.h"
#include "RoutineTestSupport.h"

namespace kp::routinetest {
namespace {

// The co_return makes this function a coroutine although it never waits, so StartRoutine runs it
// to its end.
Routine NoWait(Recorder* r) {
  r->Add("body");
  co_return;
}

TEST_F(RoutineTest, StartRunsTheBodyUpToTheFirstSuspendingWait) {
  Host* host = AddHost("Host");
  RoutineHandle waiting = host->StartRoutine(MarkAround(&recorder, "w", WaitForSeconds(1)));
  EXPECT_EQ(TakeLines(), (Lines{"w before@0:outside"}));
  EXPECT_TRUE(waiting.IsRunning());

  // This one has ended before StartRoutine returns, so its handle is already not running and the
  // count covers the waiting routine alone.
  RoutineHandle finished = host->StartRoutine(NoWait(&recorder));
  EXPECT_EQ(TakeLines(), (Lines{"body@0:outside"}));
  EXPECT_FALSE(finished.IsRunning());
  EXPECT_EQ(routines().runningCount(), 1u);

  // One second at 1/60 s per frame is due in frame 60, in the pass after Update.
  Frames(60);
  EXPECT_EQ(TakeLines(), (Lines{"w after@60:update"}));
  EXPECT_FALSE(waiting.IsRunning());
  EXPECT_EQ(routines().runningCount(), 0u);
}

// Equality goes by the routine a handle names, so a copy equals its original and can stop the
// routine for it. Stopping through an empty handle, or one whose routine has ended, does nothing.
TEST_F(RoutineTest, HandlesAreWeakCopyableAndStopOnlyTheirRoutine) {
  Host* host = AddHost("Host");
  RoutineHandle empty;
  EXPECT_FALSE(empty.IsRunning());
  host->StopRoutine(empty);  // nothing to stop

  RoutineHandle a = host->StartRoutine(MarkEach(&recorder, "a", NextFrame()));
  RoutineHandle b = host->StartRoutine(MarkEach(&recorder, "b", NextFrame()));
  RoutineHandle copyOfA = a;
  EXPECT_TRUE(copyOfA == a);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a == empty);
  Frames(1);
  EXPECT_EQ(TakeLines(), (Lines{"a@1:update", "b@1:update"}));

  // The coroutine frame is destroyed inside StopRoutine, which is why "a destroyed" is in the log
  // before another frame has run.
  host->StopRoutine(copyOfA);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());
  EXPECT_EQ(TakeLines(), (Lines{"a destroyed"}));
  host->StopRoutine(a);  // already ended
  Frames(2);
  EXPECT_EQ(TakeLines(), (Lines{"b@2:update", "b@3:update"}));

  // A handle names its routine whichever component it is given to.
  AddHost("Other")->StopRoutine(b);
  EXPECT_FALSE(b.IsRunning());
  EXPECT_EQ(TakeLines(), (Lines{"b destroyed"}));

  // Routines that finish also leave their handles not running.
  RoutineHandle shortLived = host->StartRoutine(MarkAround(&recorder, "s", NextFrame()));
  Frames(1);
  EXPECT_FALSE(shortLived.IsRunning());
  host->StopRoutine(shortLived);
  EXPECT_EQ(routines().runningCount(), 0u);
}

// Both components sit on one object, so the stop has to go by component and not by object. `a1`
// and `a2` wait for different passes, yet both end within the call, in the order they were
// started. The repeated call on `second` finds nothing left and must be harmless.
TEST_F(RoutineTest, StopAllStopsOnlyThatComponentsRoutines) {
  SceneObject* object = scene().CreateObject("Both");
  Host* first = object->AddComponent<Host>();
  Host* second = object->AddComponent<Host>();
  RoutineHandle a1 = first->StartRoutine(MarkEach(&recorder, "a1", NextFrame()));
  RoutineHandle a2 = first->StartRoutine(MarkEach(&recorder, "a2", WaitForEndOfFrame()));
  RoutineHandle b = second->StartRoutine(MarkEach(&recorder, "b", NextFrame()));
  first->StopAllRoutines();
  EXPECT_EQ(TakeLines(), (Lines{"a1 destroyed", "a2 destroyed"}));
  EXPECT_FALSE(a1.IsRunning());
  EXPECT_FALSE(a2.IsRunning());
  EXPECT_TRUE(b.IsRunning());
  second->StopAllRoutines();
  second->StopAllRoutines();
  Frames(1);
  EXPECT_EQ(TakeLines(), (Lines{"b destroyed"}));
}

// Every way a component stops being active and enabled ends its routines at
// once, for good; a bystander on another object keeps running.
struct EndCase {
  const char* name;
  // May destroy `host`, so after calling it the test uses that pointer again only through
  // `revive`.
  std::function<void(Scene&, SceneObject* parent, Host* host)> end;
  // Undoes `end`. It is set for the cases that leave the host alive and empty for those that
  // destroy it, where the pointer could not be used again.
  std::function<void(SceneObject* parent, Host* host)> revive;  // may be empty
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// output instead of the struct's raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RoutineEnds : public RoutineTest, public ::testing::WithParamInterface<EndCase> {};

// The host owns three routines waiting in different ways: for the next frame, for a fixed step and
// for a condition. All of them must end inside the call to `end`, with no frame run in between,
// even where the object itself is destroyed later.
TEST_P(RoutineEnds, WhenItsComponentStopsBeingActiveAndEnabled) {
  const EndCase& c = GetParam();
  SceneObject* parent = scene().CreateObject("Parent");
  Host* host = AddHost("Child", parent->transform());
  Host* bystander = AddHost("Bystander");
  // MarkAround holds no FrameGuard, so the conditional routine leaves no line when it ends. This
  // count takes the place of that line: if it stops growing, the condition is no longer tested.
  int predicateCalls = 0;
  RoutineHandle looping = host->StartRoutine(MarkEach(&recorder, "loop", NextFrame()));
  RoutineHandle fixed = host->StartRoutine(MarkEach(&recorder, "fixed", WaitForFixedUpdate()));
  RoutineHandle conditional = host->StartRoutine(MarkAround(&recorder, "cond", WaitUntil([&] {
                                                              ++predicateCalls;
                                                              return false;
                                                            })));
  bystander->StartRoutine(MarkEach(&recorder, "bystander", WaitForEndOfFrame()));
  // Lets the loops resume a little first and drops their marks, so the lines taken below start at
  // the call to `end`.
  Frames(2);
  TakeLines();
  const int callsBefore = predicateCalls;

  c.end(scene(), parent, host);
  EXPECT_FALSE(looping.IsRunning());
  EXPECT_FALSE(fixed.IsRunning());
  EXPECT_FALSE(conditional.IsRunning());
  EXPECT_EQ(TakeLines(), (Lines{"loop destroyed", "fixed destroyed"}));
  // The one still running is the bystander.
  EXPECT_EQ(routines().runningCount(), 1u);

  Frames(3);
  EXPECT_EQ(TakeLines(), (Lines{"bystander@3:render", "bystander@4:render", "bystander@5:render"}))
      << "ended routines resumed (or the bystander stopped)";
  // Enabling or activating again must not bring old routines back. Five frames have passed by now,
  // so frames 6 and 7 may show the bystander alone.
  if (c.revive) {
    c.revive(parent, host);
    Frames(2);
    EXPECT_EQ(TakeLines(), (Lines{"bystander@6:render", "bystander@7:render"})) << "revived ended routines";
  }
  // Checked last, so that it also covers the frames after `revive`.
  EXPECT_EQ(predicateCalls, callsBefore);
}

// The final lambda turns each `name` into part of the test's name, so names have to be unique and
// made of letters, digits or underscores. A nullptr for `revive` gives an empty std::function,
// which tests as false.
INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineEnds,
    ::testing::Values(
        EndCase{"Disabled", [](Scene&, SceneObject*, Host* h) { h->SetEnabled(false); },
                [](SceneObject*, Host* h) { h->SetEnabled(true); }},
        EndCase{"ObjectDeactivated", [](Scene&, SceneObject*, Host* h) { h->gameObject()->SetActive(false); },
                [](SceneObject*, Host* h) { h->gameObject()->SetActive(true); }},
        EndCase{"ParentDeactivated", [](Scene&, SceneObject* p, Host*) { p->SetActive(false); },
                [](SceneObject* p, Host*) { p->SetActive(true); }},
        EndCase{"ObjectDestroyed", [](Scene& s, SceneObject*, Host* h) { s.Destroy(h->gameObject()); }, nullptr},
        EndCase{"ParentDestroyed", [](Scene& s, SceneObject* p, Host*) { s.Destroy(p); }, nullptr},
        EndCase{"ComponentDestroyed", [](Scene& s, SceneObject*, Host* h) { s.Destroy(h); }, nullptr},
        EndCase{"ObjectDestroyedImmediately",
                [](Scene& s, SceneObject*, Host* h) { s.DestroyImmediate(h->gameObject()); }, nullptr},
        EndCase{"ComponentDestroyedImmediately", [](Scene& s, SceneObject*, Host* h) { s.DestroyImmediate(h); },
                nullptr}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// A routine that ends itself, its component or its object keeps executing up
// to its next suspending co_await and is destroyed there, never before.
struct SelfEndCase {
  const char* name;
  // Called from within the running routine's own body, with the handle that names it.
  std::function<void(Host* host, const RoutineHandle& self)> end;
};
void PrintTo(const SelfEndCase& c, std::ostream* os) { *os << c.name; }

// `self` is a pointer because the handle is assigned only once StartRoutine has returned; the body
// reads it after its first wait, when it is set. `end` is taken by value and so lives in the
// coroutine frame, which stays valid even when the host is destroyed during the call.
Routine EndsItself(Recorder* r, Host* host, const RoutineHandle* self,
                   std::function<void(Host*, const RoutineHandle&)> end) {
  FrameGuard guard{r, "self"};
  co_await NextFrame();
  r->Add("resumed");
  end(host, *self);  // `host` may be gone from here on
  r->Add("still executing");
  // By now the routine counts as ended, so suspending here destroys the frame, the guard writes
  // its line and the Add below is not reached.
  co_await NextFrame();
  r->Add("resumed after ending itself");
}

class SelfEnd : public RoutineTest, public ::testing::WithParamInterface<SelfEndCase> {};

// The sibling is idle, so it is destroyed during `end`, between the two lines of the routine that
// is executing. It was waiting for the end of frame 1, which comes after the update pass, and
// therefore never leaves a mark. Frames 2 and 3 are there to show that nothing resumes later.
TEST_P(SelfEnd, DefersDestructionToTheNextSuspension) {
  Host* host = AddHost("Self");
  RoutineHandle self;
  RoutineHandle other = host->StartRoutine(MarkEach(&recorder, "sibling", WaitForEndOfFrame()));
  self = host->StartRoutine(EndsItself(&recorder, host, &self, GetParam().end));
  Frames(3);
  EXPECT_EQ(TakeLines(), (Lines{"resumed@1:update", "sibling destroyed", "still executing@1:update", "self destroyed"}));
  EXPECT_FALSE(self.IsRunning());
  EXPECT_FALSE(other.IsRunning());
  EXPECT_EQ(routines().runningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SelfEnd,
    ::testing::Values(SelfEndCase{"StopAllRoutines", [](Host* h, const RoutineHandle&) { h->StopAllRoutines(); }},
                      SelfEndCase{"Disable", [](Host* h, const RoutineHandle&) { h->SetEnabled(false); }},
                      SelfEndCase{"Deactivate", [](Host* h, const RoutineHandle&) { h->gameObject()->SetActive(false); }},
                      SelfEndCase{"Destroy", [](Host* h, const RoutineHandle&) { h->scene()->Destroy(h->gameObject()); }},
                      SelfEndCase{"DestroyImmediate",
                                  [](Host* h, const RoutineHandle&) { h->scene()->DestroyImmediate(h->gameObject()); }}),
    [](const ::testing::TestParamInfo<SelfEndCase>& info) { return std::string(info.param.name); });

// Stopping by its own handle spares the component's other routines, and
// works even before the first wait (inside StartRoutine).
TEST_F(RoutineTest, StoppingItselfByHandleSparesItsSiblings) {
  Host* host = AddHost("Self");
  RoutineHandle sibling = host->StartRoutine(MarkEach(&recorder, "sibling", NextFrame()));
  RoutineHandle self;
  self = host->StartRoutine(
      EndsItself(&recorder, host, &self, [](Host* h, const RoutineHandle& me) { h->StopRoutine(me); }));
  // The sibling's mark in frame 2 shows that stopping by handle touched one routine only.
  Frames(2);
  EXPECT_EQ(TakeLines(),
            (Lines{"sibling@1:update", "resumed@1:update", "still executing@1:update", "self destroyed", "sibling@2:update"}));
  EXPECT_TRUE(sibling.IsRunning());

  struct Body {
    // A static function rather than a capturing lambda: parameters are copied into the coroutine
    // frame, while a lambda's captures stay in the closure object, which would have to outlive the
    // routine.
    static Routine Run(Recorder* r, Host* h) {
      FrameGuard guard{r, "early"};
      // Runs inside StartRoutine, before the caller has a handle. The waiting sibling is destroyed
      // at once, while this routine goes on to its first co_await and is destroyed there, so the
      // handle StartRoutine returns is already not running.
      h->StopAllRoutines();
      r->Add("after stop");
      co_await NextFrame();
      r->Add("never");
    }
  };
  RoutineHandle early = host->StartRoutine(Body::Run(&recorder, host));
  EXPECT_FALSE(early.IsRunning());
  EXPECT_FALSE(sibling.IsRunning());
  EXPECT_EQ(TakeLines(), (Lines{"sibling destroyed", "after stop@2:outside", "early destroyed"}));
}

// Covers four ways to be unfit: disabled, inactive, active under an inactive parent, and marked
// for destruction. Each gives an empty handle and one warning naming the object. MarkAround writes
// a line as its very first step, so an empty log proves that no body was entered.
TEST_F(RoutineTest, StartIsRefusedWhereTheRoutineWouldEndAtOnce) {
  SceneObject* parent = scene().CreateObject("Parent");
  Host* disabled = AddHost("Disabled");
  disabled->SetEnabled(false);
  Host* inactive = AddHost("Inactive");
  inactive->gameObject()->SetActive(false);
  Host* underInactive = AddHost("UnderInactive", parent->transform());
  parent->SetActive(false);
  Host* destroyed = AddHost("Destroyed");
  scene().Destroy(destroyed->gameObject());  // still in the scene until the frame ends

  for (Host* host : {disabled, inactive, underInactive, destroyed}) {
    // A new capture for each host keeps the count of one from including the warnings of those
    // before it.
    LogCapture log;
    RoutineHandle handle = host->StartRoutine(MarkAround(&recorder, "w", NextFrame()));
    EXPECT_TRUE(handle == RoutineHandle{});
    EXPECT_EQ(log.Count(LogLevel::Warning, {host->gameObject()->name()}), 1u) << host->gameObject()->name();
  }
  EXPECT_TRUE(TakeLines().empty()) << "a refused routine ran";
  EXPECT_EQ(routines().runningCount(), 0u);
}

// Routines started in Awake (before OnEnable) and in OnDisable follow the rule.
TEST_F(RoutineTest, AwakeMayStartRoutinesAndOnDisableMayNot) {
  struct Starter : Component {
    explicit Starter(Recorder* r) : r(r) {}
    void Awake() override { fromAwake = StartRoutine(MarkEach(r, "awake", NextFrame())); }
    // Called from SetEnabled(false) below, when the component no longer counts as enabled, so the
    // start is refused and the handle stays empty.
    void OnDisable() override { fromOnDisable = StartRoutine(MarkEach(r, "ondisable", NextFrame())); }
    Recorder* r;
    RoutineHandle fromAwake, fromOnDisable;
  };
  Starter* s = scene().CreateObject("Starter")->AddComponent<Starter>(&recorder);
  EXPECT_TRUE(s->fromAwake.IsRunning());
  Frames(1);
  // Created just before the disable, so the single warning counted is the one from OnDisable.
  LogCapture log;
  s->SetEnabled(false);
  EXPECT_FALSE(s->fromAwake.IsRunning());
  EXPECT_FALSE(s->fromOnDisable.IsRunning());
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Starter"}), 1u);
  Frames(1);
  // MarkEach builds its guard when its body begins, so the refused routine leaves not even a
  // "destroyed" line.
  EXPECT_EQ(TakeLines(), (Lines{"awake@1:update", "awake destroyed"}));
}

// With `frames` at 0 the loop is skipped and the routine ends without suspending.
Routine Child(Recorder* r, std::string label, int frames) {
  FrameGuard guard{r, label};
  r->Add(label + " start");
  for (int i = 0; i < frames; ++i) co_await NextFrame();
  r->Add(label + " end");
}

// Awaits one child that needs two frames and one that ends at once, then waits a frame itself, so
// the log shows each handover between parent and child.
Routine Parent(Recorder* r) {
  FrameGuard guard{r, "parent"};
  r->Add("parent start");
  co_await Child(r, "child", 2);
  r->Add("parent resumed");
  co_await Child(r, "instant", 0);
  r->Add("parent after instant");
  co_await NextFrame();
  r->Add("parent end");
}

// The child starts in the same call as its parent, and its two waits end in frame 2. There it is
// destroyed before the parent resumes, and the parent goes on in that same pass without losing a
// frame. The instant child starts and ends inside the pass too, so the parent's own wait is due in
// frame 3. Frame 4 adds nothing.
TEST_F(RoutineTest, AwaitedRoutineRunsAsAChildAndResumesItsParentWhenDone) {
  RoutineHandle handle = AddHost("Host")->StartRoutine(Parent(&recorder));
  Frames(4);
  EXPECT_EQ(TakeLines(), (Lines{"parent start@0:outside", "child start@0:outside", "child end@2:update",
                                "child destroyed", "parent resumed@2:update", "instant start@2:update",
                                "instant end@2:update", "instant destroyed", "parent after instant@2:update",
                                "parent end@3:update", "parent destroyed"}));
  EXPECT_FALSE(handle.IsRunning());
}

// The handle names the outer routine, which is suspended on its child. Stopping it destroys both
// frames, the child's first. After one frame the child still had one of its two waits to go, so it
// wrote no end line.
TEST_F(RoutineTest, StoppingTheParentStopsItsChild) {
  Host* host = AddHost("Host");
  RoutineHandle handle = host->StartRoutine(Parent(&recorder));
  Frames(1);
  host->StopRoutine(handle);
  EXPECT_EQ(TakeLines(),
            (Lines{"parent start@0:outside", "child start@0:outside", "child destroyed", "parent destroyed"}));
  Frames(3);
  EXPECT_TRUE(TakeLines().empty());
}

// The stop comes from the inner routine while the outer one is suspended on it. Ending the routine
// means ending the whole chain, but the inner body is executing, so both frames last until its
// next co_await and are then destroyed from the inside out.
TEST_F(RoutineTest, AChildThatStopsItsRoutineEndsTheParentToo) {
  struct Body {
    static Routine Inner(Recorder* r, Host* h) {
      FrameGuard guard{r, "inner"};
      co_await NextFrame();
      h->StopAllRoutines();
      co_await WaitForEndOfFrame();
      r->Add("inner never");
    }
    static Routine Outer(Recorder* r, Host* h) {
      FrameGuard guard{r, "outer"};
      co_await Inner(r, h);
      r->Add("outer never");
    }
  };
  Host* host = AddHost("Host");
  RoutineHandle handle = host->StartRoutine(Body::Outer(&recorder, host));
  Frames(3);
  EXPECT_EQ(TakeLines(), (Lines{"inner destroyed", "outer destroyed"}));
  EXPECT_FALSE(handle.IsRunning());
}

// The child throws after a wait, when it was resumed by a frame and not by a call from its parent.
// The exception still has to surface at the parent's co_await, in the same pass of frame 1.
// Because the parent catches it, nothing is logged as an error and the parent can go on waiting as
// usual.
TEST_F(RoutineTest, ChildExceptionReachesTheParentsAwait) {
  struct Body {
    static Routine Throws() {
      co_await NextFrame();
      throw std::runtime_error("child failed");
    }
    static Routine Catches(Recorder* r) {
      try {
        co_await Throws();
      } catch (const std::runtime_error& e) {
        r->Add(std::string("caught ") + e.what());
      }
      co_await NextFrame();
      r->Add("carried on");
    }
  };
  LogCapture log;
  AddHost("Host")->StartRoutine(Body::Catches(&recorder));
  Frames(3);
  EXPECT_EQ(TakeLines(), (Lines{"caught child failed@1:update", "carried on@2:update"}));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// An escaping exception is logged once, naming the object, and ends only that
// routine; the frame loop never throws.
TEST_F(RoutineTest, EscapingExceptionsAreLoggedAndEndTheRoutine) {
  struct Body {
    static Routine BeforeWait(Recorder* r) {
      FrameGuard guard{r, "early"};
      throw std::runtime_error("early boom");
      // Not reached, but without it the function would be no coroutine, and the throw would happen
      // while the argument is evaluated, before StartRoutine is entered.
      co_return;
    }
    // Throws at the end of frame 1. AfterWait does not catch it, so it passes through the parent
    // and ends both.
    static Routine InChild() {
      co_await WaitForEndOfFrame();
      throw std::runtime_error("late boom");
    }
    static Routine AfterWait(Recorder* r) {
      FrameGuard guard{r, "late"};
      co_await InChild();
      r->Add("never");
    }
    static Routine ThrowingCondition(Recorder* r) {
      FrameGuard guard{r, "cond"};
      int calls = 0;
      // The test at the co_await returns false, so the routine suspends; the second test, in the
      // update pass of frame 1, throws. Capturing `calls` by reference works because it lives in
      // the coroutine frame, which is kept while the routine waits.
      co_await WaitUntil([&calls]() -> bool {
        if (++calls > 1) throw std::logic_error("bad condition");
        return false;
      });
      r->Add("never");
    }
  };
  LogCapture log;
  Host* bomb = AddHost("Bomb");
  Host* calm = AddHost("Calm");
  RoutineHandle calmLoop = calm->StartRoutine(MarkEach(&recorder, "calm", NextFrame()));

  RoutineHandle early;
  // The body throws before its first wait, inside StartRoutine, which must log the error and
  // return a handle that is not running.
  EXPECT_NO_THROW(early = bomb->StartRoutine(Body::BeforeWait(&recorder)));
  EXPECT_FALSE(early.IsRunning());
  EXPECT_EQ(log.Count(LogLevel::Error, {"Bomb", "early boom"}), 1u);

  RoutineHandle late = bomb->StartRoutine(Body::AfterWait(&recorder));
  RoutineHandle cond = bomb->StartRoutine(Body::ThrowingCondition(&recorder));
  EXPECT_NO_THROW(Frames(2));
  EXPECT_EQ(log.Count(LogLevel::Error, {"Bomb", "late boom"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error, {"Bomb", "bad condition"}), 1u);
  // Three failures, three errors: none of them was reported twice.
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  EXPECT_FALSE(late.IsRunning());
  EXPECT_FALSE(cond.IsRunning());
  EXPECT_TRUE(calmLoop.IsRunning());
  // In frame 1 `calm` was started first and marks first, then the condition throws in the same
  // pass, and the late failure follows at the end of the frame. The mark in frame 2 shows that the
  // other component's loop was not disturbed.
  EXPECT_EQ(TakeLines(),
            (Lines{"early destroyed", "calm@1:update", "cond destroyed", "late destroyed", "calm@2:update"}));
}

// Starting and stopping routines from inside a pass: a routine begun during a
// pass is not resumed (nor its condition tested) again in that pass, and one
// stopped during the pass is skipped.
TEST_F(RoutineTest, RoutinesStartedOrStoppedDuringAPassTakeEffectSafely) {
  struct Body {
    // Starts routines from within the pass that would resume them: three in the update pass, one
    // at the end of the frame and one in a physics step. `victim` is a pointer because that handle
    // is assigned after this routine has started.
    static Routine Spawner(Recorder* r, Host* other, RoutineHandle* victim, int* conditionCalls) {
      co_await NextFrame();
      r->Add("spawner");
      other->StartRoutine(MarkAround(r, "next", NextFrame()));
      other->StartRoutine(MarkAround(r, "zero", WaitForSeconds(0)));
      // The count goes to 1 at the co_await, which is not above 1, so the routine suspends; the
      // next test makes it 2 and lets it through.
      other->StartRoutine(MarkAround(r, "cond", WaitUntil([conditionCalls] { return ++*conditionCalls > 1; })));
      // The victim was started after the spawner, so its turn in this pass is still to come.
      // Stopped now, it must be destroyed without leaving a mark.
      other->StopRoutine(*victim);
      co_await WaitForEndOfFrame();
      r->Add("spawner at end");
      other->StartRoutine(MarkAround(r, "eof", WaitForEndOfFrame()));
      co_await WaitForFixedUpdate();
      r->Add("spawner in step");
      other->StartRoutine(MarkAround(r, "step", WaitForFixedUpdate()));
    }
  };
  Host* host = AddHost("Spawner");
  Host* other = AddHost("Other");
  int conditionCalls = 0;
  RoutineHandle victim;
  host->StartRoutine(Body::Spawner(&recorder, other, &victim, &conditionCalls));
  victim = other->StartRoutine(MarkEach(&recorder, "victim", NextFrame()));
  Frames(4);
  // Each routine begun in a pass finishes in the next pass of its kind: those from update 1 in
  // update 2, the one from render 1 in render 2, and the one from the step in frame 2 in the step
  // of frame 3.
  EXPECT_EQ(TakeLines(), (Lines{"spawner@1:update", "next before@1:update", "zero before@1:update",
                                "cond before@1:update", "victim destroyed", "spawner at end@1:render",
                                "eof before@1:render", "spawner in step@2:physics", "step before@2:physics",
                                "next after@2:update", "zero after@2:update", "cond after@2:update",
                                "eof after@2:render", "step after@3:physics"}));
  // One test at the co_await in frame 1 and one in the pass of frame 2. Testing it again in the
  // pass that started it would have let it through a frame early.
  EXPECT_EQ(conditionCalls, 2);
}

TEST_F(RoutineTest, DestroyingTheEngineDestroysEveryRoutineWithoutResumingIt) {
  // A separate engine, so that it can be destroyed while the recorder lives on. The recorder still
  // reads its frame count from the fixture's engine.
  auto local = std::make_unique<Engine>();
  Host* host = local->scene().CreateObject("Host")->AddComponent<Host>();
  Host* persistent = local->scene().CreateObject("Kept")->AddComponent<Host>();
  // Routines on an object kept across scene loads have to go with the engine as well.
  local->scene().DontDestroyOnLoad(persistent->gameObject());
  host->StartRoutine(MarkEach(&recorder, "frame", NextFrame()));
  host->StartRoutine(MarkEach(&recorder, "fixed", WaitForFixedUpdate()));
  persistent->StartRoutine(MarkEach(&recorder, "end", WaitForEndOfFrame()));
  persistent->StartRoutine(Parent(&recorder));
  TakeLines();
  local.reset();
  auto lines = TakeLines();
  // The order in which separate routines are destroyed is not fixed by this test, so the lines are
  // sorted first. A resumed routine would show up as an extra line with a frame number.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Lines{"child destroyed", "end destroyed", "fixed destroyed", "frame destroyed",
                          "parent destroyed"}));
}

}  // namespace
}  // namespace kp::routinetest
