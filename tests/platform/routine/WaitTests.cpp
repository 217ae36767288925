/*
 * Pins down when each kind of wait lets its routine go on: in which frame, in which pass, and by
 * which clock. The tables run MarkAround with a single wait and compare its two lines, once begun
 * before the first frame and once from an Update. Separate tests cover repeated condition checks,
 * the time scale, physics steps, reused wait objects and non-finite seconds. The expected frame
 * numbers follow from the fixture's 1/60 s frames, so a change to that length changes them too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "platform/log/LogCapture.h"
#include "platform/routine/Routine.h"
#include "platform/routine/Waits.h"
#include "RoutineTestSupport.h"

namespace kp::routinetest {
namespace {

// 1/60 s frames sum to just over the round values used below (1/60 as a float
// is 0.016666668), so a wait of n/60 s is due in frame n exactly.
struct WaitCase {
  const char* name;
  // Called in the test body, since the recorder and engine it needs belong to the fixture of the
  // running test.
  std::function<Routine(Recorder*, Engine*)> make;
  // Seconds per physics step, which decides the frame that holds the first step.
  float fixedStep;
  Lines expected;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class WaitKinds : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

// The routine starts outside the loop, so the first line reads frame 0. Five frames go one past
// the latest case, which resumes in frame 4.
TEST_P(WaitKinds, ResumeInTheirPassOfTheExpectedFrame) {
  const WaitCase& c = GetParam();
  engine.time().SetFixedDeltaTime(c.fixedStep);
  Host* host = AddHost("Host");
  host->StartRoutine(c.make(&recorder, &engine));
  Frames(5);
  EXPECT_EQ(TakeLines(), c.expected);
}

// 0.05 s is 3/60 s, hence frame 3. Zero or negative seconds are due at once but still wait for a
// pass, and the first one is in frame 1. A condition that is already settled does not suspend, so
// both of its lines carry frame 0. With a 0.01 s step, frame 1 is long enough to hold a step.
INSTANTIATE_TEST_SUITE_P(
    BegunBeforeTheFirstFrame, WaitKinds,
    ::testing::Values(
        WaitCase{"Seconds", [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitForSeconds(0.05f)); }, 0.02f,
                 {"w before@0:outside", "w after@3:update"}},
        WaitCase{"ZeroSecondsWaitsAFrame", [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitForSeconds(0)); },
                 0.02f, {"w before@0:outside", "w after@1:update"}},
        WaitCase{"NegativeSecondsWaitAFrame",
                 [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitForSeconds(-1)); }, 0.02f,
                 {"w before@0:outside", "w after@1:update"}},
        WaitCase{"SecondsRealtime",
                 [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitForSecondsRealtime(0.05f)); }, 0.02f,
                 {"w before@0:outside", "w after@3:update"}},
        WaitCase{"NextFrame", [](Recorder* r, Engine*) { return MarkAround(r, "w", NextFrame()); }, 0.02f,
                 {"w before@0:outside", "w after@1:update"}},
        // No step in frame 1 (1/60 s < 0.02 s), one in frame 2.
        WaitCase{"FixedUpdateLongStep", [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitForFixedUpdate()); },
                 0.02f, {"w before@0:outside", "w after@2:physics"}},
        WaitCase{"FixedUpdateShortStep",
                 [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitForFixedUpdate()); }, 0.01f,
                 {"w before@0:outside", "w after@1:physics"}},
        WaitCase{"EndOfFrame", [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitForEndOfFrame()); }, 0.02f,
                 {"w before@0:outside", "w after@1:render"}},
        WaitCase{"UntilAlreadyTrueDoesNotSuspend",
                 [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitUntil([] { return true; })); }, 0.02f,
                 {"w before@0:outside", "w after@0:outside"}},
        WaitCase{"WhileAlreadyFalseDoesNotSuspend",
                 [](Recorder* r, Engine*) { return MarkAround(r, "w", WaitWhile([] { return false; })); }, 0.02f,
                 {"w before@0:outside", "w after@0:outside"}},
        WaitCase{"Until",
                 [](Recorder* r, Engine* e) {
                   return MarkAround(r, "w", WaitUntil([e] { return e->time().frameCount() >= 4; }));
                 },
                 0.02f, {"w before@0:outside", "w after@4:update"}},
        WaitCase{"While",
                 [](Recorder* r, Engine* e) {
                   // The exact negation of the case above, so both have to resume in the same
                   // frame.
                   return MarkAround(r, "w", WaitWhile([e] { return e->time().frameCount() < 4; }));
                 },
                 0.02f, {"w before@0:outside", "w after@4:update"}}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// The same waits begun in frame 2's Update: none resumes in the after-Update
// pass of that frame except a condition, which that pass tests first.
struct LateStartCase {
  const char* name;
  // The flag is false while the routine starts and is raised right after; only the condition case
  // reads it.
  std::function<Routine(Recorder*, bool*)> make;
  Lines expected;
};
void PrintTo(const LateStartCase& c, std::ostream* os) { *os << c.name; }

class WaitsBegunInUpdate : public RoutineTest, public ::testing::WithParamInterface<LateStartCase> {};

// Host runs `onUpdate` in its Update, ahead of the pass that resumes routines in the same frame. A
// wait begun there could wrongly be taken as due in that pass.
TEST_P(WaitsBegunInUpdate, NeverResumeTimeWaitsInTheFrameTheyBegan) {
  const LateStartCase& c = GetParam();
  Host* host = AddHost("Host");
  bool flag = false;
  host->onUpdate = [&] {
    // Limits the start to a single frame, so exactly one routine is begun.
    if (engine.time().frameCount() != 2) return;
    host->StartRoutine(c.make(&recorder, &flag));
    flag = true;  // too late for the co_await, in time for the pass
  };
  Frames(6);
  EXPECT_EQ(TakeLines(), c.expected);
}

// The end-of-frame case also finishes in frame 2, because that pass is still ahead when Update
// runs. Zero seconds, though already due, must wait for frame 3.
INSTANTIATE_TEST_SUITE_P(
    Frame2, WaitsBegunInUpdate,
    ::testing::Values(
        LateStartCase{"ZeroSeconds", [](Recorder* r, bool*) { return MarkAround(r, "w", WaitForSeconds(0)); },
                      {"w before@2:update", "w after@3:update"}},
        // Begun at 2/60 s: due at 5/60 s.
        LateStartCase{"Seconds", [](Recorder* r, bool*) { return MarkAround(r, "w", WaitForSeconds(0.05f)); },
                      {"w before@2:update", "w after@5:update"}},
        LateStartCase{"ZeroSecondsRealtime",
                      [](Recorder* r, bool*) { return MarkAround(r, "w", WaitForSecondsRealtime(0)); },
                      {"w before@2:update", "w after@3:update"}},
        LateStartCase{"NextFrame", [](Recorder* r, bool*) { return MarkAround(r, "w", NextFrame()); },
                      {"w before@2:update", "w after@3:update"}},
        LateStartCase{"EndOfFrame", [](Recorder* r, bool*) { return MarkAround(r, "w", WaitForEndOfFrame()); },
                      {"w before@2:update", "w after@2:render"}},
        LateStartCase{"Until",
                      [](Recorder* r, bool* flag) { return MarkAround(r, "w", WaitUntil([flag] { return *flag; })); },
                      {"w before@2:update", "w after@2:update"}}),
    [](const ::testing::TestParamInfo<LateStartCase>& info) { return std::string(info.param.name); });

// One test at the co_await and one in each of three frames make 4. The fifth finds `open` true and
// ends the wait, and the three frames after that must leave the count at 5.
TEST_F(RoutineTest, ConditionIsTestedAtTheAwaitThenOncePerFrameUntilItHolds) {
  int calls = 0;
  bool open = false;
  Host* host = AddHost("Host");
  host->StartRoutine(MarkAround(&recorder, "w", WaitUntil([&] {
                                  ++calls;
                                  return open;
                                })));
  EXPECT_EQ(calls, 1);
  Frames(3);
  EXPECT_EQ(calls, 4);
  open = true;
  Frames(1);
  EXPECT_EQ(calls, 5);
  Frames(3);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(TakeLines(), (Lines{"w before@0:outside", "w after@4:update"}));
}

// At scale 0 the scaled clock stands still and no physics step runs, so ten frames release just
// the frame wait and the realtime one.
TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroAndRealtimeOnesDoNot) {
  engine.time().SetTimeScale(0);
  Host* host = AddHost("Host");
  host->StartRoutine(MarkAround(&recorder, "scaled", WaitForSeconds(0.05f)));
  host->StartRoutine(MarkAround(&recorder, "real", WaitForSecondsRealtime(0.05f)));
  host->StartRoutine(MarkAround(&recorder, "fixed", WaitForFixedUpdate()));
  host->StartRoutine(MarkAround(&recorder, "frame", NextFrame()));
  TakeLines();
  Frames(10);
  EXPECT_EQ(TakeLines(), (Lines{"frame after@1:update", "real after@3:update"}));

  // The scaled wait still needs its full 0.05 scaled seconds once time runs.
  engine.time().SetTimeScale(1);
  // Frame 11 adds 1/60 s, too little for a step, so the first comes in frame 12. The scaled wait
  // needs 3/60 s after frame 10 and ends in frame 13.
  Frames(5);
  EXPECT_EQ(TakeLines(), (Lines{"fixed after@12:physics", "scaled after@13:update"}));
}

// At half speed a frame adds 1/120 s of scaled time, so 0.05 s takes six frames, against three in
// real time.
TEST_F(RoutineTest, ScaledWaitsFollowTheTimeScale) {
  engine.time().SetTimeScale(0.5f);
  Host* host = AddHost("Host");
  host->StartRoutine(MarkAround(&recorder, "scaled", WaitForSeconds(0.05f)));
  host->StartRoutine(MarkAround(&recorder, "real", WaitForSecondsRealtime(0.05f)));
  TakeLines();
  Frames(8);
  EXPECT_EQ(TakeLines(), (Lines{"real after@3:update", "scaled after@6:update"}));
}

// A looping fixed-step routine resumes once per physics step: as often as
// FixedUpdate runs, twice in some frames at 0.01 s.
class FixedSteps : public RoutineTest, public ::testing::WithParamInterface<std::pair<float, int>> {};

// Compares the routine with the probe's FixedUpdate count, so a skipped or doubled resume shows up
// even when both step lengths behave alike otherwise.
TEST_P(FixedSteps, LoopingRoutineResumesOncePerPhysicsStep) {
  const auto [step, stepsPerSecond] = GetParam();
  engine.time().SetFixedDeltaTime(step);
  int resumes = 0;
  int mostInOneFrame = 0;
  // Matches no real frame number, so the first resume begins a new count.
  int64_t frame = -1;
  int inFrame = 0;
  Host* host = AddHost("Host");
  auto count = [&]() -> void {
    ++resumes;
    // Counts resumes that share a frame number and goes back to 1 when the number changes.
    inFrame = engine.time().frameCount() == frame ? inFrame + 1 : 1;
    frame = engine.time().frameCount();
    mostInOneFrame = std::max(mostInOneFrame, inFrame);
  };
  struct Loop {
    static Routine Run(std::function<void()>* onStep) {
      for (;;) {
        co_await WaitForFixedUpdate();
        (*onStep)();
      }
    }
  };
  // The loop keeps a pointer to this local. It is called only while Frames runs below, and
  // destroying the still waiting routine later does not call it.
  std::function<void()> onStep = count;
  host->StartRoutine(Loop::Run(&onStep));
  Frames(60);
  EXPECT_EQ(probe->fixedUpdates, stepsPerSecond);
  EXPECT_EQ(resumes, stepsPerSecond);
  // A 0.01 s step is shorter than a 1/60 s frame, so some frames hold two; at 0.02 s no frame
  // holds more than one.
  EXPECT_EQ(mostInOneFrame, step < 1.0f / 60 ? 2 : 1);
}

// Sixty frames make one second, which is 50 steps of 0.02 s or 100 of 0.01 s.
INSTANTIATE_TEST_SUITE_P(Steps, FixedSteps, ::testing::Values(std::pair{0.02f, 50}, std::pair{0.01f, 100}));

// Inside a fixed step the clock reads the fixed time, and a wait begun there
// counts from it.
TEST_F(RoutineTest, SecondsBegunInAFixedStepCountFromTheFixedTime) {
  struct Body {
    static Routine Run(Engine* e, double* begunAt, double* resumedAt, int64_t* resumedFrame) {
      co_await WaitForFixedUpdate();
      *begunAt = e->time().time();
      // Awaited while still inside the step, so the wait has to take its start from the fixed
      // clock.
      co_await WaitForSeconds(0.09f);
      *resumedAt = e->time().time();
      *resumedFrame = e->time().frameCount();
    }
  };
  double begunAt = -1, resumedAt = -1;
  int64_t resumedFrame = -1;
  AddHost("Host")->StartRoutine(Body::Run(&engine, &begunAt, &resumedAt, &resumedFrame));
  Frames(10);
  // First step in frame 2, at fixed time 0.02 (frame time 0.033): due at
  // 0.11, so frame 7 (0.1167); counted from the frame time it would be frame 8.
  EXPECT_NEAR(begunAt, 0.02, 1e-6);
  EXPECT_EQ(resumedFrame, 7);
  // Together these bounds say that the routine resumed once the time was up, and that one frame
  // earlier would have been too soon. The 1e-6 leaves room for rounding.
  EXPECT_GE(resumedAt + 1e-6, begunAt + 0.09f);
  EXPECT_LT(resumedAt - engine.time().deltaTime(), begunAt + 0.09f);
}

// Wait objects may be kept and reused: each co_await counts from its own start.
TEST_F(RoutineTest, AKeptWaitRestartsAtEachAwait) {
  struct Body {
    static Routine Run(Recorder* r) {
      const WaitForSeconds pause(0.05f);
      co_await pause;
      r->Add("first");
      co_await pause;
      r->Add("second");
    }
  };
  AddHost("Host")->StartRoutine(Body::Run(&recorder));
  // The first pause ends in frame 3 and the second counts three more from there. Had the object
  // kept its first start, the second pause would already be over by frame 4.
  Frames(8);
  EXPECT_EQ(TakeLines(), (Lines{"first@3:update", "second@6:update"}));
}

// No clock ever reaches infinity, and comparisons with NaN are false, so such a wait might never
// end. It is cut to one frame instead, with a warning that names the object as soon as the wait
// begins, before any frame has run.
TEST_F(RoutineTest, NonFiniteSecondsWarnAndWaitOneFrame) {
  LogCapture log;
  Host* host = AddHost("Sleeper");
  host->StartRoutine(MarkAround(&recorder, "nan", WaitForSeconds(std::nanf(""))));
  host->StartRoutine(MarkAround(&recorder, "inf", WaitForSecondsRealtime(INFINITY)));
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Sleeper"}), 2u);
  Frames(2);
  EXPECT_EQ(TakeLines(), (Lines{"nan before@0:outside", "inf before@0:outside", "nan after@1:update",
                                "inf after@1:update"}));
}

}  // namespace
}  // namespace kp::routinetest
