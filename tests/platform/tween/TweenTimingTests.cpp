/*
 * Checks when tweens start, advance and end, by which clock they run, and what their handles do
 * afterwards. Most tests play a linear tween from 0 to 10, so the value tells the elapsed time
 * directly, and count callbacks beside it to catch extra or missing calls. Single long updates
 * show what happens when one frame passes several events. The tests with their own Engine run
 * whole frames, where time scale, fixed steps and the removal of destroyed objects come into play.
 * The last group covers pooled slots, reused while old handles to them still exist.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/math/AnimationCurve.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"

namespace kp {
namespace {

// --- Ending: Complete, Kill, Kill(true). ---

struct EndCase {
  const char* name;
  // Receives the handle of a tween that is half done. It ends the tween through a different call
  // in each case.
  std::function<void(Tween&)> end;
  float value;  // after ending a 0 -> 10 tween halfway
  int completes;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TweenEnding : public TweenFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TweenEnding, AppliesTheEndOnlyWhenCompleting) {
  int completes = 0, kills = 0, updates = 0;
  Tween t = ValueTo(10, 1).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; }).OnUpdate([&] { ++updates; });
  Run(0.5f);
  ASSERT_FLOAT_EQ(value, 5.0f);
  // Kill leaves the value at 5 and reports no completion; Complete and Kill(true) jump to 10 and
  // report one. OnKill comes once in all three cases.
  GetParam().end(t);
  EXPECT_FLOAT_EQ(value, GetParam().value);
  EXPECT_EQ(completes, GetParam().completes);
  EXPECT_EQ(kills, 1);
  EXPECT_FALSE(t.IsActive());

  // An ended tween never writes or calls back again.
  value = -1;
  // Together with the -1 just written, this fixes the state after the end: a late write would
  // replace the -1, and a late OnUpdate would raise the counter.
  const int updatesAtEnd = updates;
  Run(1);
  // Calls through a handle whose tween has ended do nothing, so both counts must stay as they
  // were.
  t.Complete();
  t.Kill();
  EXPECT_FLOAT_EQ(value, -1.0f);
  EXPECT_EQ(updates, updatesAtEnd);
  EXPECT_EQ(completes, GetParam().completes);
  EXPECT_EQ(kills, 1);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenEnding,
                         ::testing::Values(EndCase{"Complete", [](Tween& t) { t.Complete(); }, 10, 1},
                                           EndCase{"Kill", [](Tween& t) { t.Kill(); }, 5, 0},
                                           EndCase{"KillCompleting", [](Tween& t) { t.Kill(true); }, 10, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenFixture, CallbacksAtTheNaturalEndComeInOrder) {
  std::vector<std::string> calls;
  ValueTo(10, 0.25f)
      .OnUpdate([&] { calls.push_back("update"); })
      .OnStepComplete([&] { calls.push_back("step"); })
      .OnComplete([&] { calls.push_back("complete"); })
      .OnKill([&] { calls.push_back("kill"); });
  // One frame four times as long as the tween: it passes the end in a single step, and each
  // callback still comes exactly once.
  tweens.Update(1, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"update", "step", "complete", "kill"}));
  EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenFixture, CompleteDuringTheDelayStartsTheTweenFirst) {
  int starts = 0;
  value = 3;
  Tween t = ValueTo(4, 1).SetRelative().SetDelay(5).OnStart([&] { ++starts; });
  Run(0.5f);
  EXPECT_EQ(starts, 0);
  // The tween hasn't read its start yet, so completing it has to start it first. Otherwise there
  // would be no 3 to add the relative 4 to, and OnStart would be skipped.
  t.Complete();
  EXPECT_EQ(starts, 1);
  EXPECT_FLOAT_EQ(value, 7.0f);  // relative end read from the value at the start
}

TEST_F(TweenFixture, CompletingAnEndlessYoyoFinishesTheLoopUnderWay) {
  int completes = 0;
  Tween t = ValueTo(10, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  Run(1.5f);  // halfway back
  ASSERT_FLOAT_EQ(value, 5.0f);
  // An endless tween has no last loop to jump to, so the one under way counts as the last. It is
  // on its way back and therefore ends on 0, not 10.
  t.Complete();
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_EQ(completes, 1);
}

// --- Loops. ---

struct LoopCase {
  int loops;
  LoopType type;
  // `value` after 0.25 s, after 1.25 s and once all the loops are over.
  float at0_25, at1_25, final;
  int steps;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
  // Indexed by the enum's number, so the names have to follow the order of the values in LoopType.
  static const char* kTypes[] = {"Restart", "Yoyo", "Incremental"};
  *os << c.loops << " " << kTypes[static_cast<int>(c.type)] << " loops";
}

class TweenLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, CountEachPlayAndEndWhereTheTypeSays) {
  const LoopCase& c = GetParam();
  int steps = 0, completes = 0;
  Tween t = ValueTo(10, 1).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
  Run(0.25f);
  EXPECT_FLOAT_EQ(value, c.at0_25);
  Run(1);
  EXPECT_FLOAT_EQ(value, c.at1_25);
  // 1.25 s have been played already, so this goes past the end by that much in each case, leaving
  // time for a surplus loop to show.
  Run(static_cast<float>(c.loops));
  EXPECT_FLOAT_EQ(value, c.final);
  EXPECT_EQ(steps, c.steps);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(t.IsActive());
}

// At 1.25 s the second loop is a quarter done: Restart is at 2.5 again, Yoyo is on its way back at
// 7.5, and Incremental is at 10 + 2.5 = 12.5. A single loop has ended on 10 by then. Yoyo ends on
// 0 after an even number of loops and on 10 after an odd one; three Incremental loops add up to
// 30.
INSTANTIATE_TEST_SUITE_P(Tween, TweenLoops,
                         ::testing::Values(LoopCase{1, LoopType::Restart, 2.5f, 10, 10, 1},
                                           LoopCase{2, LoopType::Restart, 2.5f, 2.5f, 10, 2},
                                           // "2 loops" of yoyo: there and back.
                                           LoopCase{1, LoopType::Yoyo, 2.5f, 10, 10, 1},
                                           LoopCase{2, LoopType::Yoyo, 2.5f, 7.5f, 0, 2},
                                           LoopCase{3, LoopType::Yoyo, 2.5f, 7.5f, 10, 3},
                                           LoopCase{3, LoopType::Incremental, 2.5f, 12.5f, 30, 3}));

TEST_F(TweenFixture, OneLongFrameCrossesSeveralLoops) {
  int steps = 0;
  ValueTo(10, 1).SetLoops(5, LoopType::Incremental).OnStepComplete([&] { ++steps; });
  // Three whole loops and half of the fourth in one frame: OnStepComplete has to come for each
  // loop passed, and the value is 3 * 10 + 5 = 35.
  tweens.Update(3.5f, 3.5f);
  EXPECT_EQ(steps, 3);
  EXPECT_FLOAT_EQ(value, 35.0f);
}

TEST_F(TweenFixture, EndlessYoyoKeepsGoing) {
  int steps = 0;
  Tween t = ValueTo(10, 1).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
  // After ten loops, an even number, the tween runs forward again, and a quarter of the way gives
  // 2.5.
  Run(10.25f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(t.CompletedLoops(), 10);
  EXPECT_FLOAT_EQ(value, 2.5f);
}

// --- When a tween starts. ---

TEST_F(TweenFixture, StartValueIsReadWhenTheDelayEnds) {
  int starts = 0;
  ValueTo(10, 1).SetDelay(0.5f).OnStart([&] { ++starts; });
  Run(0.25f);
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_EQ(starts, 0);
  value = 4;  // changed during the delay
  // The rest of the delay and then half of the duration.
  Run(0.25f + 0.5f);
  EXPECT_EQ(starts, 1);
  EXPECT_FLOAT_EQ(value, 7.0f);  // halfway from 4, not from 0
}

TEST_F(TweenFixture, RelativeEndIsAddedToTheValueAtTheStart) {
  ValueTo(10, 1).SetRelative().SetDelay(0.5f);
  Run(0.25f);
  // Written during the delay, so the end becomes 4 + 10 = 14; reading the value at creation would
  // have given 10.
  value = 4;
  Run(2);
  EXPECT_FLOAT_EQ(value, 14.0f);
}

TEST_F(TweenFixture, TimeBeyondTheDelayIsPlayedInTheSameFrame) {
  ValueTo(10, 1).SetDelay(0.3f);
  // The delay uses 0.3 s of the frame and the remaining 0.2 s is played, a fifth of the way. 0.3
  // has no exact binary form, hence the tolerance.
  tweens.Update(0.5f, 0.5f);
  EXPECT_NEAR(value, 2.0f, 1e-5f);
}

TEST_F(TweenFixture, FromWritesTheGivenValueAtOnceAndPlaysBackToTheCurrentOne) {
  value = 3;
  // From writes its value at the call and doesn't wait for the delay. The 3 found there becomes
  // the end.
  ValueTo(10, 1).SetDelay(1).From();
  EXPECT_FLOAT_EQ(value, 10.0f);
  // 1 s of delay and half of the tween: midway between 10 and 3 is 6.5.
  Run(1.5f);
  EXPECT_FLOAT_EQ(value, 6.5f);
  Run(1);
  EXPECT_FLOAT_EQ(value, 3.0f);
}

// --- Speed based. ---

TEST_F(TweenFixture, SpeedBasedDurationIsDistanceOverSpeedAtTheStart) {
  Transform& t = MakeTransform();
  // With SetSpeedBased the 5 is a speed in units per second. The duration depends on the distance,
  // which is not known while the delay still runs.
  Tween move = TweenMove(tweens, t, Vec3(10, 0, 0), 5).SetSpeedBased().SetEase(Ease::Linear).SetDelay(0.5f);
  EXPECT_FLOAT_EQ(move.Duration(), 0.0f);  // unknown until it starts
  Run(0.25f);
  t.SetPosition(Vec3(5, 0, 0));  // 5 units left to go: 1 second at 5 units/s
  // The delay ends at x = 5, and half a second at 5 units per second leads to 7.5.
  Run(0.25f + 0.5f);
  EXPECT_FLOAT_EQ(move.Duration(), 1.0f);
  EXPECT_TRUE(Near(t.position(), Vec3(7.5f, 0, 0)));
  Run(0.5f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_TRUE(Near(t.position(), Vec3(10, 0, 0)));
}

// --- Clocks. ---

struct OnTimeCase {
  float step, delay, duration;
  // The step on which the tween must end, (delay + duration) / step: for 0.2 + 0.2 s in steps of
  // 0.02 s that is 20.
  int steps;
};

void PrintTo(const OnTimeCase& c, std::ostream* os) {
  *os << "steps of " << c.step << " s, delay " << c.delay << " s, duration " << c.duration << " s";
}

class TweenOnTime : public TweenFixture, public ::testing::WithParamInterface<OnTimeCase> {};

// Float steps rarely add up exactly (0.02f is a hair under 0.02): a tween must
// still end on the step its time is reached, not one later.
TEST_P(TweenOnTime, EndsOnTheStepItsTimeIsReached) {
  const OnTimeCase& c = GetParam();
  Tween t = ValueTo(1, c.duration).SetDelay(c.delay).SetUpdate(UpdateMode::Physics);
  // Plays all the steps but one. The tween must still be running then, so ending a step early
  // fails just as ending late does.
  for (int i = 1; i < c.steps; ++i) tweens.UpdatePhysicsStep(c.step);
  EXPECT_TRUE(t.IsActive());
  EXPECT_LT(value, 1.0f);
  tweens.UpdatePhysicsStep(c.step);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FLOAT_EQ(value, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Tween, TweenOnTime,
                         ::testing::Values(OnTimeCase{1.0f / 60, 0, 1, 60}, OnTimeCase{0.02f, 0, 1, 50},
                                           OnTimeCase{0.02f, 0.2f, 0.2f, 20}, OnTimeCase{0.01f, 0, 0.3f, 30},
                                           OnTimeCase{0.1f, 0, 0.7f, 7}, OnTimeCase{1.0f / 30, 0.5f, 0.5f, 30}));


// Values expected after each of the three phases, which the test calls in the order of the fields.
struct ModeCase {
  UpdateMode mode;
  float afterPhysics, afterUpdate, afterLate;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "update mode " << static_cast<int>(c.mode); }

class TweenModes : public TweenFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(TweenModes, AdvanceOnlyInTheirPhaseByTheirClock) {
  // From 0 to 100 in 1 s, so each hundredth of a second adds 1 and the value shows how much time
  // the tween was given.
  TweenTo(tweens, [this] { return value; }, [this](float v) { value = v; }, 100, 1)
      .SetEase(Ease::Linear)
      .SetUpdate(GetParam().mode);
  tweens.UpdatePhysicsStep(0.1f);
  EXPECT_FLOAT_EQ(value, GetParam().afterPhysics);
  // The scaled and the real delta differ, so the value tells which clock was used: 20 for scaled,
  // 30 for real.
  tweens.Update(0.2f, 0.3f);
  EXPECT_FLOAT_EQ(value, GetParam().afterUpdate);
  tweens.LateUpdate(0.2f, 0.3f);
  EXPECT_FLOAT_EQ(value, GetParam().afterLate);
}

// Each row changes in one column and holds in the others, which shows that a tween moves in a
// single phase of the frame and no time is counted twice.
INSTANTIATE_TEST_SUITE_P(Tween, TweenModes,
                         ::testing::Values(ModeCase{UpdateMode::Scaled, 0, 20, 20},
                                           ModeCase{UpdateMode::Unscaled, 0, 30, 30},
                                           ModeCase{UpdateMode::Physics, 10, 10, 10},
                                           ModeCase{UpdateMode::Late, 0, 0, 20},
                                           ModeCase{UpdateMode::LateUnscaled, 0, 0, 30}));

TEST(TweenEngine, RealTimeTweensRunWhileScaledOnesFreezeAtTimeScaleZero) {
  Engine engine;
  float scaled = 0, real = 0;
  int realCalls = 0;
  TweenValue(engine.tweens(), 0, 1, 0.5f, [&](float v) { scaled = v; });
  TweenValue(engine.tweens(), 0, 1, 0.5f, [&](float v) { real = v; }).SetUpdate(UpdateMode::Unscaled);
  // The last argument puts the call on real time, so it fires although the time scale is 0.
  DelayedCall(engine.tweens(), 0.25f, [&] { ++realCalls; }, true);
  engine.time().SetTimeScale(0);
  // One second of real time, twice what the 0.5 s tweens need. The scaled tween must still be on
  // its start value after it.
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(real, 1.0f);
  EXPECT_EQ(realCalls, 1);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  engine.time().SetTimeScale(1);
  for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(scaled, 1.0f);
}

TEST(TweenEngine, PhysicsTweensFollowTheFixedSteps) {
  Engine engine;
  float v = 0;
  TweenValue(engine.tweens(), 0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear).SetUpdate(UpdateMode::Physics);
  for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60);
  // At least one fixed step must have run; otherwise the next check would compare 0 with 0.
  ASSERT_GT(engine.time().fixedTime(), 0.0);
  // The tween goes from 0 to 1 in 1 s, so its value equals the time played, and that must match
  // the sum of the fixed steps.
  EXPECT_NEAR(v, static_cast<float>(engine.time().fixedTime()), 1e-4f);
  const float frozen = v;
  engine.time().SetTimeScale(0);  // no fixed steps at all
  for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60);
  EXPECT_FLOAT_EQ(v, frozen);
}

TEST_F(TweenFixture, TimeScaleOfAllHoldsEveryTweenAliveNow) {
  float other = 0;
  ValueTo(10, 1);
  Tween b = TweenValue(tweens, 0, 10, 1, [&](float v) { other = v; }).SetEase(Ease::Linear).SetTimeScale(2);
  // Overwrites the scale of each living tween, `b` included, instead of multiplying it.
  tweens.SetTimeScaleOfAll(0);
  Run(0.5f);
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_FLOAT_EQ(other, 0.0f);
  tweens.SetTimeScaleOfAll(1);
  Run(0.25f);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_FLOAT_EQ(other, 2.5f);  // its own 2 was replaced too
  // `b` stands at 2.5, and at double speed another 0.25 s adds 5.
  b.SetTimeScale(2);
  Run(0.25f);
  EXPECT_FLOAT_EQ(other, 7.5f);
}

TEST_F(TweenFixture, PausedTweensHoldAndResume) {
  Tween t = ValueTo(10, 1);
  Run(0.25f);
  t.Pause();
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // Long enough to finish the tween if it weren't paused. The time spent in a pause is not caught
  // up after Play either.
  Run(1);
  EXPECT_FLOAT_EQ(value, 2.5f);
  t.Play();
  Run(0.25f);
  EXPECT_FLOAT_EQ(value, 5.0f);
}

// --- Easing. ---

struct EaseCase {
  const char* name;
  // Runs after the tween is created, so a default ease set in here comes too late for the creation
  // itself.
  std::function<void(TweenManager&, Tween&)> setup;
  float atHalf;  // of 0 -> 10
  int warnings;
};

void PrintTo(const EaseCase& c, std::ostream* os) { *os << c.name; }

class TweenEasing : public TweenFixture, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(TweenEasing, ShapesTheProgress) {
  LogCapture log;
  // Built without ValueTo, which sets a linear ease and would hide the default.
  Tween t = TweenTo(tweens, [this] { return value; }, [this](float v) { value = v; }, 10, 1);
  GetParam().setup(tweens, t);
  Run(0.5f);
  EXPECT_NEAR(value, GetParam().atHalf, 1e-4f);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"ease"}), static_cast<size_t>(GetParam().warnings));
}

// Halfway through, OutQuad has 1 - 0.5 * 0.5 = 0.75 of the change behind it and InQuad 0.5 * 0.5 =
// 0.25. The curve reads 1 there, so the value has reached 10 already and would go on to 20.
INSTANTIATE_TEST_SUITE_P(
    Tween, TweenEasing,
    ::testing::Values(EaseCase{"DefaultIsOutQuad", [](TweenManager&, Tween&) {}, 7.5f, 0},
                      EaseCase{"ByValue", [](TweenManager&, Tween& t) { t.SetEase(Ease::InQuad); }, 2.5f, 0},
                      EaseCase{"ByNameIgnoringCase", [](TweenManager&, Tween& t) { t.SetEase("inquad"); }, 2.5f, 0},
                      EaseCase{"UnknownNameKeepsTheDefault",
                               [](TweenManager& m, Tween& t) {
                                 // The tween was created under OutQuad, which would give 7.5. The
                                 // expected 5 shows that an unknown name picks up the default in
                                 // force at the call.
                                 m.SetDefaultEase(Ease::Linear);
                                 t.SetEase("Wobbly");
                               },
                               5, 1},
                      // y = start + change * curve(p): a curve reaching 2 at p = 1 overshoots.
                      EaseCase{"ByCurve",
                               [](TweenManager&, Tween& t) { t.SetEase(AnimationCurve::Linear(0, 0, 1, 2)); }, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenFixture, DefaultEaseIsReadWhenTheTweenIsCreated) {
  tweens.SetDefaultEase(Ease::InQuad);
  TweenTo(tweens, [this] { return value; }, [this](float v) { value = v; }, 10, 1);
  // Comes after the creation and must not matter: 2.5 is InQuad's value halfway, while Linear
  // would give 5.
  tweens.SetDefaultEase(Ease::Linear);
  Run(0.5f);
  EXPECT_FLOAT_EQ(value, 2.5f);
}

// --- Targets and links. ---

TEST_F(TweenFixture, KillByTargetEndsOnlyThatTargetsTweens) {
  // Just the addresses serve as targets; the numbers stored there play no part.
  int a = 0, b = 0;
  int kills = 0;
  ValueTo(10, 1).SetTarget(&a).OnKill([&] { ++kills; });
  Tween second = TweenValue(tweens, 0, 1, 1, [](float) {}).SetTarget(&a).OnKill([&] { ++kills; });
  Tween other = TweenValue(tweens, 0, 1, 1, [](float) {}).SetTarget(&b);
  Run(0.25f);
  EXPECT_TRUE(tweens.IsTweening(&a));
  // Returns how many tweens it ended. Both handlers must have run by the time it returns, since
  // `kills` is read without another update.
  EXPECT_EQ(tweens.Kill(&a), 2);
  EXPECT_EQ(kills, 2);
  EXPECT_FALSE(tweens.IsTweening(&a));
  EXPECT_FALSE(second.IsActive());
  EXPECT_TRUE(other.IsActive());
  EXPECT_TRUE(tweens.IsTweening(&b));
  EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(TweenFixture, KillByTargetCanComplete) {
  int target = 0;
  ValueTo(10, 1).SetTarget(&target);
  Run(0.25f);
  // The second argument asks for completion, so the value jumps from 2.5 to its end.
  EXPECT_EQ(tweens.Kill(&target, true), 1);
  EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenFixture, IsTweeningCanIgnorePausedTweens) {
  int target = 0;
  ValueTo(10, 1).SetTarget(&target).Pause();
  EXPECT_TRUE(tweens.IsTweening(&target));
  // With the second argument set, only tweens that are playing count. A paused one still belongs
  // to its target, as the check above shows.
  EXPECT_FALSE(tweens.IsTweening(&target, true));
}

TEST_F(TweenFixture, TweenLinkedToADestroyedObjectEndsSilently) {
  SceneObject* owner = engine.scene().CreateObject("Enemy");
  int completes = 0, kills = 0, updates = 0;
  Tween t = ValueTo(10, 1).SetLink(owner).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; }).OnUpdate([&] {
    ++updates;
  });
  // This one is never advanced after the pause, yet it must end with its owner too and not stay in
  // the pool for good.
  Tween paused = ValueTo(10, 1).SetLink(owner).OnKill([&] { ++kills; });
  paused.Pause();
  Run(0.5f);
  const int updatesBefore = updates;
  engine.scene().Destroy(owner);
  Run(1);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(paused.IsActive());
  EXPECT_FLOAT_EQ(value, 5.0f);
  EXPECT_EQ(updates, updatesBefore);
  EXPECT_EQ(completes, 0);
  // Unlike Kill, the death of a linked object calls no OnKill, as such a handler might reach for
  // the object that is gone.
  EXPECT_EQ(kills, 0);
}

TEST_F(TweenFixture, TransformTweensEndWithTheirObject) {
  SceneObject* cube = engine.scene().CreateObject("Cube");
  Transform& t = *cube->transform();
  int completes = 0;
  Tween move = TweenMove(tweens, t, Vec3(10, 0, 0), 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  Run(0.5f);
  // No SetTarget was called: TweenMove has made the transform its target by itself.
  EXPECT_TRUE(tweens.IsTweening(&t));
  engine.scene().Destroy(cube);  // deferred: the object still exists until the end of the frame
  Run(1);
  // No engine frame runs in this test, so the removal is still pending and `t` can be read. The
  // tween has to stop at the Destroy call and not wait for the removal.
  EXPECT_TRUE(Near(t.position(), Vec3(5, 0, 0)));
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(tweens.IsTweening(&t));
  EXPECT_EQ(completes, 0);
}

TEST(TweenEngine, TargetDestroyedThroughTheFrameLoopEndsWithoutCompletion) {
  Engine engine;
  SceneObject* cube = engine.scene().CreateObject("Cube");
  int completes = 0;
  Tween spin = TweenRotate(engine.tweens(), *cube->transform(), Vec3(0, 90, 0), 1).OnComplete([&] { ++completes; });
  engine.Frame(1.0f / 60);
  engine.scene().Destroy(cube);
  // 1.5 s, longer than the tween, and full frames this time, so the object is really removed while
  // the tween would still be due. Writing to its transform would then touch freed memory.
  for (int i = 0; i < 90; ++i) engine.Frame(1.0f / 60);
  EXPECT_FALSE(spin.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(engine.tweens().activeTweenCount(), 0);
}

TEST_F(TweenFixture, DelayedCallOutlivesItsCreatorsDeactivationButNotALinkedDeath) {
  SceneObject* creator = engine.scene().CreateObject("Spawner");
  int free = 0, linked = 0;
  DelayedCall(tweens, 0.5f, [&] { ++free; });
  DelayedCall(tweens, 0.5f, [&] { ++linked; }).SetLink(creator);
  // Deactivating the creator must stop neither call; it is the Destroy further down that ends the
  // linked one.
  creator->SetActive(false);
  Run(0.25f);
  // Happens 0.25 s before the calls are due, so the linked one has had no chance to fire.
  engine.scene().Destroy(creator);
  Run(0.5f);
  EXPECT_EQ(free, 1);
  EXPECT_EQ(linked, 0);
}

// --- Pool and handles. ---

TEST_F(TweenFixture, GrowingPastTheCapacityWarnsOnce) {
  tweens.SetCapacity(0, 0);  // keeps what exists; the warning follows the live count
  tweens.SetCapacity(8, 2);
  LogCapture log;
  std::array<float, 20> values{};
  // Each tween keeps a reference to its own element, which works because the array keeps its place
  // and outlives them.
  for (float& v : values) TweenValue(tweens, 0, 1, 0.5f, [&v](float x) { v = x; });
  for (int i = 0; i < 5; ++i) CreateSequence(tweens).AppendInterval(0.25f);
  // Sequences are counted apart, so the five above don't appear here.
  EXPECT_EQ(tweens.activeTweenCount(), 20);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"tween pool", "tweens"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"tween pool", "sequences"}), 1u);
  Run(0.5f);
  for (float v : values) EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_EQ(tweens.activeTweenCount(), 0);
  EXPECT_EQ(tweens.activeSequenceCount(), 0);
  // Once warned, the pool stays quiet.
  for (int i = 0; i < 20; ++i) TweenValue(tweens, 0, 1, 0.5f, [](float) {});
  // Still the two from before: the second batch of 20 exceeds the set capacity of 8 again without
  // a new warning.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
}

TEST_F(TweenFixture, StaleHandlesDoNothingAfterTheirSlotIsReused) {
  Tween stale = ValueTo(10, 1);
  Sequence staleSequence = CreateSequence(tweens);
  stale.Kill();
  staleSequence.Kill();
  // Fill every slot there is, so the stale ones are surely reused.
  const int count = tweens.tweenCapacity() + 1;
  // Sized once, before any tween refers to its elements; growing it later would move them and
  // leave the references dangling.
  std::vector<float> values(static_cast<size_t>(count), 0.0f);
  std::vector<Tween> fresh;
  for (float& v : values) fresh.push_back(TweenValue(tweens, 0, 1, 1, [&v](float x) { v = x; }).SetEase(Ease::Linear));
  std::vector<Sequence> sequences;
  for (int i = 0; i <= tweens.sequenceCapacity(); ++i) sequences.push_back(CreateSequence(tweens).AppendInterval(1));

  // Setters can still be chained on a dead handle. If one of them reached the new tween in the
  // same slot, that tween would pause, freeze or wait, and the checks after the run would fail.
  stale.SetLoops(-1).SetTimeScale(0).SetDelay(5).Pause();
  stale.Complete();
  stale.Kill();
  staleSequence.Pause();
  staleSequence.Kill();
  EXPECT_FALSE(stale.IsActive());
  EXPECT_FALSE(stale.IsPlaying());
  EXPECT_FALSE(staleSequence.IsActive());
  EXPECT_EQ(stale.target(), nullptr);

  Run(0.5f);
  for (const Tween& t : fresh) ASSERT_TRUE(t.IsPlaying());
  for (const Sequence& s : sequences) ASSERT_TRUE(s.IsPlaying());
  // Half of 1 s for each one: no fresh tween was touched through a stale handle.
  for (float v : values) ASSERT_FLOAT_EQ(v, 0.5f);
}

TEST_F(TweenFixture, CallbacksMayKillTheirTweenAndStartOthers) {
  // Declared ahead because the callbacks capture them by reference. They are assigned before the
  // first update, so `first` is valid when its OnUpdate kills it.
  Tween first, second, third;
  first = ValueTo(10, 1).OnUpdate([&] {
    // Runs while the manager is going through its tweens, so ending this one and adding another
    // must not upset that pass.
    first.Kill();
    second = ValueTo(-10, 1);
  });
  float other = 0;
  third = TweenValue(tweens, 0, 1, 0.5f, [&](float v) { other = v; }).OnComplete([&] {
    // Chaining from the end of a tween: the usual "and then back" pattern.
    TweenValue(tweens, 1, 0, 0.5f, [&](float v) { other = v; }).SetEase(Ease::Linear);
  });
  Run(0.25f);
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsActive());
  // Reaches 1.75 s, enough for both followers: `second` starts in the first step and lasts 1 s,
  // and the chained tween plays from 0.5 to 1 s.
  Run(1.5f);
  EXPECT_FLOAT_EQ(value, -10.0f);
  EXPECT_FLOAT_EQ(other, 0.0f);
  EXPECT_EQ(tweens.activeTweenCount(), 0);
}

TEST_F(TweenFixture, KillAllIsSilent) {
  int calls = 0;
  ValueTo(10, 1).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });
  CreateSequence(tweens).Append(ValueTo(5, 1)).OnKill([&] { ++calls; });
  Run(0.25f);
  // Drops tweens and sequences without OnKill or OnComplete, unlike Kill on a single handle, which
  // does call OnKill.
  tweens.KillAll();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tweens.activeTweenCount(), 0);
  EXPECT_EQ(tweens.activeSequenceCount(), 0);
}

TEST_F(TweenFixture, BadNumbersAreRefusedWithAWarning) {
  LogCapture log;
  // One warning for each negative number. The tween survives with usable values in their place,
  // and the handle goes on chaining.
  Tween t = ValueTo(10, -1).SetDelay(-2).SetTimeScale(-3);
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
  // A single step has to be enough, which also shows that neither the refused delay nor the
  // refused time scale holds the tween back.
  Run(kStep);
  EXPECT_FLOAT_EQ(value, 10.0f);  // zero duration: ends on the first update
  EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace kp
