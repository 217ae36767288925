/*
 * Plays tween sequences through hand-fed frames and checks where the nested tweens stand on the
 * shared timeline. A test builds a sequence from linear tweens of `value` and `other`, advances
 * the manager, then compares those floats, or counters raised by callbacks, with the expected
 * playhead position. A nested tween takes its start value when the playhead first reaches it, so
 * what a test writes between two runs matters. Building comes before playing: once a sequence has
 * started, it refuses new tweens.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/tween/Sequence.h"

namespace kp {
namespace {

// Adds a second float, so that two tweens can overlap on one timeline without writing the same
// variable.
class SequenceTest : public TweenFixture {
 protected:
  float other = 0;

  Tween OtherTo(float end, float duration) {
    return TweenTo(tweens, [this] { return other; }, [this](float v) { other = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
};

TEST_F(SequenceTest, AppendedTweensStartWhereThePreviousEnded) {
  Sequence seq = CreateSequence(tweens).Append(ValueTo(1, 1)).Append(ValueTo(3, 1));
  EXPECT_FLOAT_EQ(seq.TimelineLength(), 2.0f);
  Run(0.5f);
  EXPECT_FLOAT_EQ(value, 0.5f);
  Run(1);
  EXPECT_FLOAT_EQ(value, 2.0f);  // the second starts from 1, read when the playhead reached it
  Run(0.5f);
  EXPECT_FLOAT_EQ(value, 3.0f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, JoinRunsWithThePreviousTween) {
  Sequence seq = CreateSequence(tweens).Append(ValueTo(1, 1)).Join(OtherTo(1, 0.5f));
  // Join places the tween at the start of the one before it, so the length is the longer of 1 and
  // 0.5, not their sum.
  EXPECT_FLOAT_EQ(seq.TimelineLength(), 1.0f);
  Run(0.25f);
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_FLOAT_EQ(other, 0.5f);
}

TEST_F(SequenceTest, InsertPlacesAtATimeAndLeavesTheTweenAloneUntilThen) {
  // Insert takes a time on the timeline, not an offset from the last tween: this one spans 2 to 3
  // s, and the empty second before it counts in the length.
  Sequence seq = CreateSequence(tweens).Append(ValueTo(1, 1)).Insert(2, OtherTo(1, 1));
  EXPECT_FLOAT_EQ(seq.TimelineLength(), 3.0f);
  Run(1.5f);
  other = 7;  // not started yet: free to change, and it becomes the start
  // The playhead goes from 1.5 to 2.5 s, halfway through the inserted tween: 7 + (1 - 7) * 0.5 =
  // 4.
  Run(1);
  EXPECT_FLOAT_EQ(other, 4.0f);
}

TEST_F(SequenceTest, IntervalsAndNestedDelaysShiftWhatFollows) {
  Sequence seq = CreateSequence(tweens)
                     .Append(ValueTo(1, 1))
                     .AppendInterval(0.5f)
                     .Append(OtherTo(1, 1))
                     .Append(ValueTo(0, 1).SetDelay(0.25f));
  // 1 + 0.5 + 1 + (0.25 + 1) = 3.75: the nested delay takes up room on the timeline.
  EXPECT_FLOAT_EQ(seq.TimelineLength(), 3.75f);
  Run(1.75f);
  EXPECT_FLOAT_EQ(other, 0.25f);
  // Reaches 2.75 s, just where the delay that began at 2.5 s runs out, so `value` still holds the
  // first tween's end.
  Run(1);
  EXPECT_FLOAT_EQ(value, 1.0f);  // still in the nested delay
  Run(0.5f);
  EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(SequenceTest, TimelineCallbacksSeeEveryTweenAtTheirTime) {
  std::vector<float> seen;
  int completes = 0;
  // The appended callback adds 100 for each completion so far, so the recorded number shows the
  // order: 10 if it runs before OnComplete, 110 if after.
  CreateSequence(tweens)
      .Append(ValueTo(10, 1))
      .InsertCallback(0.5f, [&] { seen.push_back(value); })
      .AppendCallback([&] { seen.push_back(value + 100 * static_cast<float>(completes)); })
      .OnComplete([&] { ++completes; });
  tweens.Update(0.75f, 0.75f);  // one coarse frame passes the 0.5 callback
  ASSERT_EQ(seen.size(), 1u);
  // A callback sees the value of its own time, 5 at 0.5 s, although the frame goes on to 0.75 s.
  EXPECT_FLOAT_EQ(seen[0], 5.0f);
  EXPECT_FLOAT_EQ(value, 7.5f);
  tweens.Update(1, 1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[1], 10.0f);  // before the sequence's own OnComplete
  EXPECT_EQ(completes, 1);
}

// Expected firings of callbacks placed at 0, 0.5 and 1 s on a 1 s timeline, and where its 0 to 10
// tween comes to rest.
struct CallbackLoopCase {
  int loops;
  LoopType type;
  int atStart, atMiddle, atEnd;
  float final;
};

// GoogleTest finds this function by the argument's namespace and uses it to describe a failing
// case; without it the struct would be printed as raw bytes.
void PrintTo(const CallbackLoopCase& c, std::ostream* os) {
  *os << c.loops << (c.type == LoopType::Yoyo ? " Yoyo" : " Restart") << " loops";
}

class SequenceCallbackLoops : public SequenceTest, public ::testing::WithParamInterface<CallbackLoopCase> {};

TEST_P(SequenceCallbackLoops, FireEachTimeThePlayheadPassesThem) {
  const CallbackLoopCase& c = GetParam();
  int atStart = 0, atMiddle = 0, atEnd = 0, steps = 0;
  CreateSequence(tweens)
      .Append(ValueTo(10, 1))
      .InsertCallback(0, [&] { ++atStart; })
      .InsertCallback(0.5f, [&] { ++atMiddle; })
      .AppendCallback([&] { ++atEnd; })
      .SetLoops(c.loops, c.type)
      .OnStepComplete([&] { ++steps; });
  // Half a second beyond the last loop, so that a callback fired after the end would spoil the
  // counts.
  Run(static_cast<float>(c.loops) + 0.5f);
  // Three Yoyo loops go forward, back and forward: the start is met at 0 and 2 s, the middle at
  // 0.5, 1.5 and 2.5 s, the end at 1 and 3 s, hence 2, 3 and 2.
  EXPECT_EQ(atStart, c.atStart);
  EXPECT_EQ(atMiddle, c.atMiddle);
  EXPECT_EQ(atEnd, c.atEnd);
  EXPECT_EQ(steps, c.loops);
  EXPECT_FLOAT_EQ(value, c.final);
}

// A Yoyo turning point counts once: the end of a forward pass is the start of
// the backward one.
INSTANTIATE_TEST_SUITE_P(Sequence, SequenceCallbackLoops,
                         ::testing::Values(CallbackLoopCase{1, LoopType::Restart, 1, 1, 1, 10},
                                           CallbackLoopCase{3, LoopType::Restart, 3, 3, 3, 10},
                                           CallbackLoopCase{2, LoopType::Yoyo, 2, 2, 1, 0},
                                           CallbackLoopCase{3, LoopType::Yoyo, 2, 3, 2, 10}));

TEST_F(SequenceTest, EndlessLoopsRestartFromTheFirstStart) {
  int steps = 0;
  Sequence seq =
      CreateSequence(tweens).Append(ValueTo(1, 1)).Append(ValueTo(3, 1)).SetLoops(-1).OnStepComplete([&] { ++steps; });
  // Three passes of 2 s and 0.25 s of the fourth.
  Run(6.25f);
  EXPECT_TRUE(seq.IsActive());
  EXPECT_EQ(steps, 3);
  EXPECT_FLOAT_EQ(value, 0.25f);  // back on the first tween, from its first start value
  // 1.75 s into the fourth pass the second tween is three quarters done: 1 + (3 - 1) * 0.75 = 2.5.
  Run(1.5f);
  EXPECT_FLOAT_EQ(value, 2.5f);
}

TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwards) {
  CreateSequence(tweens).Append(ValueTo(1, 1)).Append(OtherTo(1, 1)).SetLoops(2, LoopType::Yoyo);
  // The timeline turned at 2 s, so the playhead is back at 1.5 s, in the middle of the second
  // tween.
  Run(2.5f);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_FLOAT_EQ(other, 0.5f);
  Run(1);
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_FLOAT_EQ(other, 0.0f);
  Run(1);
  EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(SequenceTest, NestedSequencesPlayOnTheirParentsTimeline) {
  int innerCalls = 0;
  Sequence inner = CreateSequence(tweens).Append(OtherTo(1, 1)).AppendCallback([&] { ++innerCalls; });
  Sequence outer = CreateSequence(tweens).Append(ValueTo(1, 1)).Append(inner).SetLoops(2);
  EXPECT_FLOAT_EQ(outer.TimelineLength(), 2.0f);
  Run(1.5f);
  EXPECT_FLOAT_EQ(other, 0.5f);
  Run(1);
  EXPECT_FLOAT_EQ(other, 0.0f);  // the second loop put the inner sequence back at its start
  EXPECT_FLOAT_EQ(value, 0.5f);
  // Ends both loops at 4 s. The inner callback has fired once in each, and the inner handle goes
  // dead together with its parent.
  Run(1.5f);
  EXPECT_EQ(innerCalls, 2);
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, NestedCallbacksFireAsThePlayheadDrivesThem) {
  std::vector<std::string> calls;
  Tween first = ValueTo(1, 0.5f).OnStart([&] { calls.push_back("start1"); }).OnComplete([&] {
    calls.push_back("done1");
  });
  Tween second = OtherTo(1, 0.5f).OnStart([&] { calls.push_back("start2"); }).OnComplete([&] {
    calls.push_back("done2");
  });
  CreateSequence(tweens).Append(first).Append(second).OnComplete([&] { calls.push_back("sequence"); });
  Run(0.25f);
  EXPECT_EQ(calls, (std::vector<std::string>{"start1"}));
  Run(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"start1", "done1", "start2", "done2", "sequence"}));
}

TEST_F(SequenceTest, KillEndsTheNestedTweensWhereTheyAre) {
  int kills = 0;
  Tween first = ValueTo(1, 1).OnKill([&] { ++kills; });
  Tween second = OtherTo(1, 1).OnKill([&] { ++kills; });
  Sequence seq = CreateSequence(tweens).Append(first).Append(second).OnKill([&] { ++kills; });
  Run(0.5f);
  seq.Kill();
  // One call from the sequence and one from each nested tween, even the second, which the playhead
  // had not reached.
  EXPECT_EQ(kills, 3);
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(second.IsActive());
  Run(2);
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_FLOAT_EQ(other, 0.0f);
  EXPECT_EQ(tweens.activeTweenCount(), 0);
}

TEST_F(SequenceTest, CompleteSetsEveryFinalValueAndSkipsTimelineCallbacks) {
  int timeline = 0, nestedCompletes = 0, completes = 0;
  Sequence seq = CreateSequence(tweens)
                     .Append(ValueTo(1, 1))
                     .Append(OtherTo(2, 1).OnComplete([&] { ++nestedCompletes; }))
                     .AppendCallback([&] { ++timeline; })
                     .OnComplete([&] { ++completes; });
  Run(0.5f);
  seq.Complete();
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_FLOAT_EQ(other, 2.0f);
  // Of the callbacks, just the sequence's own OnComplete fires here. The nested tween still writes
  // its final 2, but neither its OnComplete nor the one on the timeline runs.
  EXPECT_EQ(timeline, 0);
  EXPECT_EQ(nestedCompletes, 0);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, NestedTweenKilledOrDeadDropsOutWhileTheTimelineRunsOn) {
  SceneObject* owner = engine.scene().CreateObject("Hostage");
  int target = 0;
  float third = 0;
  int completes = 0;
  Tween killed = ValueTo(1, 2);
  Tween linked = OtherTo(1, 2).SetLink(owner);
  Tween byTarget = TweenValue(tweens, 0, 1, 2, [&](float v) { third = v; }).SetEase(Ease::Linear).SetTarget(&target);
  float last = 0;
  Tween survivor = TweenValue(tweens, 0, 1, 2, [&](float v) { last = v; }).SetEase(Ease::Linear);
  CreateSequence(tweens).Append(killed).Join(linked).Join(byTarget).Join(survivor).OnComplete([&] {
    ++completes;
  });
  Run(0.5f);
  killed.Kill();
  engine.scene().Destroy(owner);
  // Killing by target finds tweens inside a sequence too, and returns how many it ended.
  EXPECT_EQ(tweens.Kill(&target), 1);
  Run(2);
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_FLOAT_EQ(other, 0.25f);
  EXPECT_FLOAT_EQ(third, 0.25f);
  EXPECT_FLOAT_EQ(last, 1.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(SequenceTest, OwnOptionsApplyToTheWholeTimeline) {
  // The time scale speeds up the delay as well: 0.25 s of frames uses up the 0.5 s delay, and the
  // next 0.25 s plays half of the tween.
  Sequence seq = CreateSequence(tweens).Append(ValueTo(1, 1)).SetDelay(0.5f).SetTimeScale(2);
  Run(0.25f);
  EXPECT_FLOAT_EQ(value, 0.0f);
  Run(0.25f);
  EXPECT_FLOAT_EQ(value, 0.5f);
  seq.Pause();
  Run(1);
  EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(SequenceTest, RefusesBadPlacementsWithAWarning) {
  Tween running = ValueTo(10, 1);
  Run(kStep);
  Tween placed = OtherTo(1, 1);
  Sequence seq = CreateSequence(tweens).Append(placed);
  {
    LogCapture log;
    // In a debug build the statement has to die in a child process, which leaves the sequence here
    // untouched. With NDEBUG it runs in place, and the call itself must refuse the tween.
    EXPECT_DEBUG_DEATH(seq.Append(running), "");
    EXPECT_DEBUG_DEATH(CreateSequence(tweens).Append(placed), "");  // already owned
    EXPECT_DEBUG_DEATH(placed.Complete(), "");
#ifdef NDEBUG
    // Counted without assertions only, since a child process logs where this capture can't see it.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
#endif
  }
  EXPECT_FLOAT_EQ(seq.TimelineLength(), 1.0f);
  Run(0.5f);
  EXPECT_FLOAT_EQ(other, 0.5f);
  {
    LogCapture log;
    EXPECT_DEBUG_DEATH(seq.Append(ValueTo(5, 1)), "");  // started
#ifdef NDEBUG
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
#endif
  }
  EXPECT_FLOAT_EQ(seq.TimelineLength(), 1.0f);
}

TEST_F(SequenceTest, EndlessOrSpeedBasedNestedTweensAreTamed) {
  LogCapture log;
  Sequence seq = CreateSequence(tweens).Append(ValueTo(1, 1).SetLoops(-1)).Append(OtherTo(1, 2).SetSpeedBased());
  EXPECT_EQ(log.Count(LogLevel::Warning, {"sequence"}), 2u);
  // The endless tween is cut to a single 1 s loop, and the speed of 2 is taken as a duration of 2
  // s, giving 3.
  EXPECT_FLOAT_EQ(seq.TimelineLength(), 3.0f);
  Run(3);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_FLOAT_EQ(other, 1.0f);
  EXPECT_FALSE(seq.IsActive());
}

}  // namespace
}  // namespace kp
