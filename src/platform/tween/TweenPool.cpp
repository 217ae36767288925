/*
 * Plays tweens and sequences stored in chunked, reusable slots that callers name by id and
 * generation. RunPhase walks the active list and steps each top-level slot: Step waits out the
 * delay and calls Begin, Advance moves the loop clock, and ApplyCurrent writes the value through
 * the driver or moves a sequence's playhead. A sequence positions its children through SeekChild
 * instead of letting them keep time themselves. User callbacks may end the very slot being played,
 * so these steps report whether it is still alive and callers stop on false. End only parks a
 * slot; FlushEnded recycles it when the outermost Scope closes.
 */
#include "platform/tween/TweenPool.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Mathf.h"

namespace kp {

namespace {

constexpr int kDefaultTweenCapacity = 1500;
constexpr int kDefaultSequenceCapacity = 300;
// Steps like 0.02f fall a hair short of 0.02: fifty of them must still make a
// second. A loop or delay within this fraction of its length counts as done.
constexpr double kEndSlack = 1e-6;

// A length of 0 is reached at elapsed 0, so a tween without delay starts on its first step.
bool Reached(double elapsed, float length) { return elapsed >= static_cast<double>(length) * (1.0 - kEndSlack); }

// Loops completed by a nested child at `time` of its span.
int StepsDone(const TweenSlot& child, float time, float span) {
  if (time < 0) return 0;
  // Taken straight from loops, since a rounded division at the very end could come out one short.
  if (time >= span) return child.loops;
  if (child.duration <= 0) return 0;
  // With 0.5 s loops, time 1.2 gives floor(2.4) = 2 completed loops.
  return std::min(child.loops, static_cast<int>(std::floor(time / child.duration)));
}

}  // namespace

// Adds whole chunks and never moves existing slots, so a TweenSlot reference held across a
// callback survives growth. With 64 slots per chunk, index 64 is the first to need a second chunk.
void TweenPool::Storage::Grow(uint32_t toCount) {
  while (count < toCount) {
    if ((count >> kChunkShift) >= chunks.size()) chunks.push_back(std::make_unique<TweenSlot[]>(kChunkSize));
    At(count).id = count | bit;
    ++count;
  }
}

// A smaller value lowers just the warning threshold; the slots already made stay.
void TweenPool::Storage::Reserve(int slots) {
  capacity = slots;
  const uint32_t old = count;
  if (static_cast<uint32_t>(slots) <= old) return;
  Grow(static_cast<uint32_t>(slots));
  // Lowest index on top of the free list.
  std::vector<uint32_t> added;
  for (uint32_t i = count; i-- > old;) added.push_back(i | bit);
  // New slots go beneath those already free, because Acquire pops from the back. Growing from 0 to
  // 3 adds 2, 1, 0, so slot 0 is handed out first.
  freeList.insert(freeList.begin(), added.begin(), added.end());
}

TweenPool::TweenPool(Engine& engine) : engine_(&engine) {
  // Must precede SetCapacity, as Grow stamps this bit into the id of every slot it makes.
  sequences_.bit = kSequenceBit;
  SetCapacity(kDefaultTweenCapacity, kDefaultSequenceCapacity);
}

// Drivers are built by placement new in raw bytes, so freeing the chunks would not destroy them;
// the flush that follows KillAll does.
TweenPool::~TweenPool() {
  KillAll();
}

void TweenPool::SetCapacity(int tweens, int sequences) {
  assert(tweens >= 0 && sequences >= 0);
  tweens_.Reserve(std::max(tweens, 0));
  sequences_.Reserve(std::max(sequences, 0));
}

// Starts a new life in a free slot, growing by one when none is left. Options and progress are
// reset here; driver, callbacks, guards and items were already emptied by FlushEnded.
TweenRef TweenPool::Acquire(bool sequence, float duration) {
  Storage& storage = sequence ? sequences_ : tweens_;
  uint32_t id;
  if (!storage.freeList.empty()) {
    id = storage.freeList.back();
    storage.freeList.pop_back();
  } else {
    id = storage.count | storage.bit;
    storage.Grow(storage.count + 1);
  }
  ++storage.live;
  if (storage.live > storage.capacity && !storage.warned) {
    storage.warned = true;
    LogWarning("tween pool: more than {} {} alive at once; the pool grows (raise SetCapacity)", storage.capacity,
               sequence ? "sequences" : "tweens");
  }

  TweenSlot& s = storage.At(id & ~kSequenceBit);
  // Refs to the previous life stop matching from here on. After wrapping, 0 is skipped so that a
  // default TweenRef never resolves.
  ++s.generation;
  if (s.generation == 0) ++s.generation;  // 0 names no life
  s.inUse = true;
  s.isSequence = sequence;
  s.relative = false;
  s.speedBased = false;
  s.paused = false;
  s.mode = UpdateMode::Scaled;
  s.loopType = LoopType::Restart;
  s.ease = sequence ? Ease::Linear : defaultEase_;
  s.loops = 1;
  // The negated comparison also catches NaN.
  if (!(duration >= 0) || !std::isfinite(duration)) {
    LogWarning("tween: duration {} is not a finite non-negative number; using 0", duration);
    duration = 0;
  }
  s.duration = duration;
  s.delay = 0;
  s.timeScale = 1;
  s.target = nullptr;
  s.started = false;
  s.delayElapsed = 0;
  s.loopIndex = 0;
  s.loopTime = 0;
  s.nested = false;
  s.seekTime = -1;
  s.lastItemStart = 0;
  s.playhead = 0;
  s.pass = 0;
  s.inclusive = false;
  TweenRef ref{id, s.generation};
  // A tween later placed in a sequence stays listed until the next pass drops it.
  active_.push_back(ref);
  return ref;
}

void TweenPool::FlushEnded() {
  // Resetting may run destructors of user lambdas; nothing here calls back in.
  for (uint32_t id : ended_) {
    Storage& storage = StorageOf(id);
    TweenSlot& s = storage.At(id & ~kSequenceBit);
    if (s.driver) {
      s.driver->~TweenDriver();
      s.driver = nullptr;
    }
    s.onStart = nullptr;
    s.onUpdate = nullptr;
    s.onStepComplete = nullptr;
    s.onComplete = nullptr;
    s.onKill = nullptr;
    s.guard.reset();
    s.link.reset();
    s.curve.reset();
    s.items.clear();
    s.callbacks.clear();
    // From here the slot can be reused, so everything belonging to the old life has to be gone by
    // now.
    storage.freeList.push_back(id);
  }
  ended_.clear();
}

// Null for an unknown index, an ended life or an older generation. Parked slots fail too, since
// End clears inUse at once.
TweenSlot* TweenPool::Resolve(TweenRef ref) {
  Storage& storage = StorageOf(ref.id);
  const uint32_t index = ref.id & ~kSequenceBit;
  if (index >= storage.count) return nullptr;
  TweenSlot& s = storage.At(index);
  return Alive(s, ref.generation) ? &s : nullptr;
}

const TweenSlot* TweenPool::Resolve(TweenRef ref) const {
  return const_cast<TweenPool*>(this)->Resolve(ref);
}

// A dead ref gives null without a warning; a nested tween is refused because its sequence has
// already computed a start and span from its options.
TweenSlot* TweenPool::Configurable(TweenRef ref, const char* what) {
  TweenSlot* s = Resolve(ref);
  if (s && s->nested) {
    LogWarning("tween: {} refused on a tween placed in a sequence", what);
    assert(!"a nested tween is controlled by its sequence");
    return nullptr;
  }
  return s;
}

template <class F>
void TweenPool::ForEachSlot(F&& f) const {
  // Slot order, not creation order; nested slots are visited as well.
  for (const Storage* storage : {&tweens_, &sequences_})
    for (uint32_t i = 0; i < storage->count; ++i) {
      const TweenSlot& s = storage->At(i);
      if (s.inUse) f(s, TweenRef{s.id, s.generation});
    }
}

// The slot may be read after the callback even if it ended: its memory stays put, and the open
// Scope keeps it from being reused or its running callback from being destroyed.
bool TweenPool::Fire(TweenSlot& slot, uint32_t generation, std::function<void()>& callback) {
  if (callback) callback();
  return Alive(slot, generation);
}

float TweenPool::EaseOf(const TweenSlot& slot, float progress) const {
  return slot.curve ? slot.curve->Evaluate(progress) : Evaluate(slot.ease, progress);
}

// --- Frame loop. ---

void TweenPool::RunPhase(TweenPhase phase, float scaledDelta, float unscaledDelta) {
  Scope scope(*this);
  const size_t count = active_.size();
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    // Copied, because a callback that creates a tween can reallocate active_.
    const TweenRef ref = active_[i];
    TweenSlot* s = Resolve(ref);
    // Dead entries are dropped, and nested ones too, since their sequence drives them.
    if (!s || s->nested) continue;
    // Stays negative when the slot's mode belongs to another phase; the slot is then kept without
    // a step.
    float dt = -1;
    switch (s->mode) {
      case UpdateMode::Scaled:
        if (phase == TweenPhase::Update) dt = scaledDelta;
        break;
      case UpdateMode::Unscaled:
        if (phase == TweenPhase::Update) dt = unscaledDelta;
        break;
      case UpdateMode::Physics:
        if (phase == TweenPhase::Physics) dt = scaledDelta;
        break;
      case UpdateMode::Late:
        if (phase == TweenPhase::Late) dt = scaledDelta;
        break;
      case UpdateMode::LateUnscaled:
        if (phase == TweenPhase::Late) dt = unscaledDelta;
        break;
    }
    if (dt >= 0) Step(*s, ref.generation, dt);
    // Compacts the list in place, keeping creation order; kept never exceeds i, so no unread entry
    // is overwritten. Checked after Step, whose callbacks may have ended this tween.
    if (Alive(*s, ref.generation) && !s->nested) active_[kept++] = ref;
  }
  // Tweens created by callbacks during the pass wait for the next one.
  for (size_t i = count; i < active_.size(); ++i) active_[kept++] = active_[i];
  active_.resize(kept);
}

void TweenPool::Step(TweenSlot& slot, uint32_t generation, float dt) {
  // Comes before the pause check so that a paused tween still ends when its guard or link dies.
  if (!LifeOk(slot)) {
    End(slot, false);
    return;
  }
  if (slot.paused) return;
  // The time scale slows or speeds the delay as well as the loops.
  dt *= slot.timeScale;
  if (!slot.started) {
    slot.delayElapsed += dt;
    if (!Reached(slot.delayElapsed, slot.delay)) return;
    // Time beyond the delay goes into the first loop: with a 0.5 s delay and 0.2 s steps, the
    // third step starts the tween with 0.1 s. The clamp covers a delay accepted slightly early by
    // Reached.
    dt = static_cast<float>(std::max(slot.delayElapsed - slot.delay, 0.0));
    if (!Begin(slot, generation, false)) return;
  }
  Advance(slot, generation, dt);
}

// Fixes the start and end values, then settles the real duration and loop count. The driver goes
// first because a speed-based duration needs the Distance it computes.
bool TweenPool::Begin(TweenSlot& slot, uint32_t generation, bool silent) {
  slot.started = true;
  if (slot.isSequence) {
    slot.playhead = 0;
    slot.pass = 0;
    // Lets the first move fire callbacks placed at time 0.
    slot.inclusive = true;
  } else if (slot.driver) {
    if (slot.loopType == LoopType::Incremental && !slot.driver->SupportsIncremental()) slot.loopType = LoopType::Restart;
    slot.driver->Begin(DriverStart{slot.relative, slot.speedBased ? 0.0f : slot.duration, &engine_->random()});
  }
  if (slot.speedBased && !slot.isSequence) {
    const float speed = slot.duration;
    const float distance = slot.driver ? slot.driver->Distance() : 0.0f;
    if (speed > 0) {
      // A distance of 10 at speed 4 gives 2.5 s. A non-finite result becomes 0 below.
      slot.duration = distance / speed;
    } else {
      LogWarning("tween: speed {} is not positive; the tween ends at once", speed);
      slot.duration = 0;
    }
    if (!std::isfinite(slot.duration)) slot.duration = 0;
  }
  // Checked after the speed conversion, which can itself produce a zero duration.
  if (slot.loops < 0 && slot.duration <= 0) {
    LogWarning("tween: endless loops of zero length are played once");
    slot.loops = 1;
  }
  if (silent) return Alive(slot, generation);
  return Fire(slot, generation, slot.onStart);
}

// Adds dt to the loop clock and plays each loop end it crosses. With 1 s loops, 3 loops and dt
// 2.5, loops 0 and 1 each show their end and fire onStepComplete, then loop 2 is shown at 0.5 with
// a single onUpdate.
void TweenPool::Advance(TweenSlot& slot, uint32_t generation, float dt) {
  const float d = slot.duration;
  if (d <= 0) {
    // No time to play, so it lands on the last loop at once; ApplyCurrent treats zero length as
    // full progress.
    slot.loopIndex = std::max(slot.loops, 1) - 1;
    slot.loopTime = 0;
    Finish(slot, generation);
    return;
  }
  slot.loopTime += dt;
  while (Reached(slot.loopTime, d)) {
    if (slot.loops >= 0 && slot.loopIndex + 1 >= slot.loops) {
      slot.loopTime = d;
      Finish(slot, generation);
      return;
    }
    // Clamped because Reached can accept a time just under d.
    const double over = std::max(slot.loopTime - d, 0.0);
    // The end of this loop is shown to the step callback before the next begins.
    slot.loopTime = d;
    if (!ApplyCurrent(slot, generation, false)) return;
    if (!Fire(slot, generation, slot.onStepComplete)) return;
    ++slot.loopIndex;
    slot.loopTime = over;
  }
  if (!ApplyCurrent(slot, generation, false)) return;
  Fire(slot, generation, slot.onUpdate);
}

// Fires the closing callbacks in a fixed order, with onKill last through End. If one of them kills
// the tween, the remaining ones are skipped and End is not repeated.
void TweenPool::Finish(TweenSlot& slot, uint32_t generation) {
  if (!ApplyCurrent(slot, generation, false)) return;
  if (!Fire(slot, generation, slot.onUpdate)) return;
  if (!Fire(slot, generation, slot.onStepComplete)) return;
  if (!Fire(slot, generation, slot.onComplete)) return;
  End(slot, true);
}

bool TweenPool::ApplyCurrent(TweenSlot& slot, uint32_t generation, bool silent) {
  // Rechecked before each write, since an earlier callback may have destroyed the object the
  // driver writes to.
  if (!LifeOk(slot)) {
    End(slot, false);
    return false;
  }
  const float d = slot.duration;
  float p = d > 0 ? Mathf::Clamp01(static_cast<float>(slot.loopTime / d)) : 1.0f;
  // Mirrored before easing, so the way back retraces the same curve: 0.25 into an odd loop shows
  // the value of 0.75. A zero-length Yoyo with 2 loops therefore ends at its start value.
  if (slot.loopType == LoopType::Yoyo && (slot.loopIndex & 1)) p = 1.0f - p;
  const float eased = EaseOf(slot, p);
  // Clamped, as an overshooting ease must not push the playhead outside the timeline.
  if (slot.isSequence) return MoveSequence(slot, generation, slot.loopIndex, Mathf::Clamp01(eased) * d, silent);
  if (slot.driver) slot.driver->Apply(eased, slot.loopType == LoopType::Incremental ? slot.loopIndex : 0);
  return Alive(slot, generation);
}

// Needs an open Scope, which later empties the parked slot. Children end before the sequence's own
// onKill runs, and onKill also follows a normal completion.
void TweenPool::End(TweenSlot& slot, bool fireKill) {
  if (!slot.inUse) return;
  Storage& storage = slot.isSequence ? sequences_ : tweens_;
  // Cleared before any callback, so a Kill from onKill finds nothing to end, and a child's onKill
  // cannot add to the items being iterated.
  slot.inUse = false;
  --storage.live;
  ended_.push_back(slot.id);
  for (const SequenceItem& item : slot.items)
    if (TweenSlot* child = Resolve(item.child)) End(*child, fireKill);
  if (fireKill && slot.onKill) slot.onKill();
}

// Jumps to the final state, skipping any remaining delay, though onStart still fires if the tween
// had not begun. Inside a sequence the jump is silent: children and timeline callbacks do not
// fire. onStepComplete is skipped too.
void TweenPool::CompleteSlot(TweenSlot& slot, uint32_t generation) {
  if (!LifeOk(slot)) {
    End(slot, false);
    return;
  }
  if (!slot.started && !Begin(slot, generation, false)) return;
  // An endless tween has no last loop, so it completes at the end of its current one; with 3 loops
  // the index becomes 2.
  slot.loopIndex = slot.loops >= 0 ? std::max(slot.loops, 1) - 1 : slot.loopIndex;
  slot.loopTime = slot.duration;
  if (!ApplyCurrent(slot, generation, true)) return;
  if (!Fire(slot, generation, slot.onUpdate)) return;
  if (!Fire(slot, generation, slot.onComplete)) return;
  End(slot, true);
}

void TweenPool::KillAll() {
  Scope scope(*this);
  for (Storage* storage : {&tweens_, &sequences_})
    for (uint32_t i = 0; i < storage->count; ++i) {
      TweenSlot& s = storage->At(i);
      if (s.inUse) End(s, false);
    }
}

// --- Control. ---

void TweenPool::Kill(TweenRef ref, bool complete) {
  Scope scope(*this);
  TweenSlot* s = Resolve(ref);
  if (!s) return;
  // A nested tween asked to complete is just killed.
  if (complete && !s->nested) {
    CompleteSlot(*s, ref.generation);
    return;
  }
  End(*s, true);
}

void TweenPool::Complete(TweenRef ref) {
  Scope scope(*this);
  if (TweenSlot* s = Configurable(ref, "Complete")) CompleteSlot(*s, ref.generation);
}

void TweenPool::From(TweenRef ref) {
  Scope scope(*this);
  TweenSlot* s = Configurable(ref, "From");
  if (!s) return;
  if (s->started) {
    LogWarning("tween: From() after the tween started is ignored");
    return;
  }
  // MakeFrom reads and writes the target object, so that object must still be alive.
  if (!LifeOk(*s)) return;
  if (!s->driver || !s->driver->MakeFrom(s->relative)) LogWarning("tween: this kind of tween has no From()");
}

int TweenPool::KillTarget(const void* target, bool complete) {
  Scope scope(*this);
  // Null is the default target, so matching it would end every tween that was never given one.
  if (!target) return 0;
  // Collected first, so tweens created by the callbacks below are not caught.
  std::vector<TweenRef> found;
  ForEachSlot([&](const TweenSlot& s, TweenRef ref) {
    if (s.target == target) found.push_back(ref);
  });
  int count = 0;
  for (TweenRef ref : found) {
    // An earlier callback, or the end of its sequence, may already have finished this one; it is
    // then not counted.
    TweenSlot* s = Resolve(ref);
    if (!s) continue;
    ++count;
    if (complete && !s->nested)
      CompleteSlot(*s, ref.generation);
    else
      End(*s, true);
  }
  return count;
}

bool TweenPool::IsTweening(const void* target, bool playingOnly) const {
  if (!target) return false;
  bool found = false;
  ForEachSlot([&](const TweenSlot& s, TweenRef) {
    // A tween whose guard or link has died no longer counts, even before the next step ends it.
    if (s.target == target && LifeOk(s) && !(playingOnly && s.paused)) found = true;
  });
  return found;
}

void TweenPool::SetTimeScaleOfAll(float scale) {
  // Also refuses NaN. Nested slots receive the scale too, but SeekChild does not read it; their
  // sequence's scale sets their pace.
  if (!(scale >= 0)) {
    LogWarning("tween: time scale {} refused", scale);
    return;
  }
  for (Storage* storage : {&tweens_, &sequences_})
    for (uint32_t i = 0; i < storage->count; ++i) {
      TweenSlot& s = storage->At(i);
      if (s.inUse) s.timeScale = scale;
    }
}

// --- Sequences. ---
//
// The playhead of a sequence moves along its timeline [0, duration]; each loop
// is a pass, Yoyo passes of odd index running from the end back to 0. Moving the
// playhead drives every item to the matching time of its own span (in start
// order going forward, reverse order going back, so that of two items on one
// value the right one wins) and fires the timeline callbacks passed over.

float TweenPool::PassStart(const TweenSlot& seq, int pass) const {
  return (seq.loopType == LoopType::Yoyo && (pass & 1)) ? seq.duration : 0.0f;
}

float TweenPool::PassEnd(const TweenSlot& seq, int pass) const {
  return (seq.loopType == LoopType::Yoyo && (pass & 1)) ? 0.0f : seq.duration;
}

// Changing pass first plays the current one out to its edge, then enters the new one. Yoyo passes
// that follow each other share that edge; a 2 s Restart sequence plays to 2, jumps silently to 0
// and plays on from there. When more than one pass is skipped, those in between are not played.
bool TweenPool::MoveSequence(TweenSlot& seq, uint32_t generation, int pass, float position, bool silent) {
  if (pass != seq.pass) {
    const bool forward = pass > seq.pass;
    const float leave = forward ? PassEnd(seq, seq.pass) : PassStart(seq, seq.pass);
    if (!MoveTimeline(seq, generation, leave, silent)) return false;
    const float enter = forward ? PassStart(seq, pass) : PassEnd(seq, pass);
    seq.pass = pass;
    if (enter != leave) {
      // A Restart loop jumps back: put everything at its start without callbacks.
      if (!MoveTimeline(seq, generation, enter, true)) return false;
      // Set after the jump because MoveTimeline clears the flag. It makes callbacks at the start
      // of the new loop fire; moves going back do not use it.
      seq.inclusive = forward;
    }
  }
  return MoveTimeline(seq, generation, position, silent);
}

bool TweenPool::MoveTimeline(TweenSlot& seq, uint32_t generation, float to, bool silent) {
  const float from = seq.playhead;
  const bool inclusive = seq.inclusive;
  // Standing still does nothing, except on an inclusive move, which may have callbacks to fire
  // right at the playhead.
  if (to == from && !inclusive) return true;
  seq.inclusive = false;
  const bool forward = to > from || (to == from && inclusive);
  if (!silent && !seq.callbacks.empty()) {
    const size_t n = seq.callbacks.size();
    for (size_t k = 0; k < n; ++k) {
      // The reference stays valid while the callback runs, since InsertCallback refuses a started
      // sequence.
      SequenceCallback& cb = seq.callbacks[forward ? k : n - 1 - k];
      // The starting point is normally left out and the end included, so touching moves fire a
      // callback once: one at 1 fires on 0 to 1 and not again on 1 to 1.5.
      const bool hit = forward ? ((inclusive ? cb.time >= from : cb.time > from) && cb.time <= to)
                               : (cb.time < from && cb.time >= to);
      if (!hit) continue;
      // Items are brought to the callback's time first, so it sees the values of that moment even
      // when one large step passes several callbacks.
      if (!DriveItems(seq, generation, cb.time, forward, false)) return false;
      seq.playhead = cb.time;
      if (!Fire(seq, generation, cb.callback)) return false;
    }
  }
  if (!DriveItems(seq, generation, to, forward, silent)) return false;
  seq.playhead = to;
  return true;
}

// Converts the timeline position to each child's own time and seeks those whose time changed.
// False means a child's callback ended the sequence.
bool TweenPool::DriveItems(TweenSlot& seq, uint32_t generation, float position, bool forward, bool silent) {
  const size_t n = seq.items.size();
  for (size_t k = 0; k < n; ++k) {
    const SequenceItem item = seq.items[forward ? k : n - 1 - k];
    TweenSlot* child = Resolve(item.child);
    if (!child) continue;
    const bool before = position < item.start;
    // An item not yet reached is left alone, so its driver reads the start value when the playhead
    // arrives, after earlier items have written theirs.
    if (before && !child->started) continue;
    // Held at the span once past: an item of span 2 starting at 1 gets 2 at position 5, and the
    // next line then skips it on later moves.
    const float t = before ? -1.0f : std::min(position - item.start, item.span);
    if (child->started && child->seekTime == t) continue;
    SeekChild(*child, item.child.generation, t, item.span, forward, silent);
    if (!Alive(seq, generation)) return false;
  }
  return true;
}

// Places a child at an absolute time of its span and, unless silent, fires the callbacks for what
// was crossed. A child that reaches its end is not ended, so a later loop or Yoyo pass can move it
// again; it ends with its sequence.
void TweenPool::SeekChild(TweenSlot& child, uint32_t generation, float time, float span, bool forward, bool silent) {
  if (!LifeOk(child)) {
    End(child, false);
    return;
  }
  // Runs once per life; later passes reuse the start and end fixed here.
  if (!child.started && !Begin(child, generation, silent)) return;
  // Read before seekTime is overwritten, as the difference decides which step callbacks are due.
  const int doneBefore = StepsDone(child, child.seekTime, span);
  child.seekTime = time;
  const float d = child.duration;
  // The playhead went back before the item, so it shows its start value.
  if (time < 0) {
    child.loopIndex = 0;
    child.loopTime = 0;
  } else if (d <= 0 || time >= span) {
    child.loopIndex = child.loops - 1;
    child.loopTime = d;
  } else {
    // With 0.5 s loops, time 1.2 gives loop 2 at 0.2 s.
    child.loopIndex = std::min(child.loops - 1, static_cast<int>(std::floor(time / d)));
    child.loopTime = std::min(static_cast<double>(time) - static_cast<double>(child.loopIndex) * d, static_cast<double>(d));
  }
  if (!ApplyCurrent(child, generation, silent)) return;
  // Re-entered from its start next time: its callbacks at 0 fire again.
  if (time < 0 && child.isSequence) child.inclusive = true;
  if (silent) return;
  if (!Fire(child, generation, child.onUpdate)) return;
  // Playing backward fires onUpdate but no step or complete callbacks.
  if (!forward) return;
  const int doneAfter = StepsDone(child, time, span);
  // Moving from 0.4 to 1.2 over 0.5 s loops goes from 0 to 2 completed loops, so onStepComplete
  // fires twice.
  for (int i = doneBefore; i < doneAfter; ++i)
    if (!Fire(child, generation, child.onStepComplete)) return;
  // Fires on the move that crosses the end, and again in a later pass once the child has been
  // rewound.
  if (doneAfter == child.loops && doneBefore < child.loops) Fire(child, generation, child.onComplete);
}

void TweenPool::InsertItem(TweenRef sequence, TweenRef childRef, float time, bool join) {
  // A nested receiver is refused as well; with the self check below, this keeps sequences from
  // containing each other.
  TweenSlot* seq = Configurable(sequence, "Append");
  if (!seq) return;
  TweenSlot* child = Resolve(childRef);
  const char* problem = nullptr;
  if (!seq->isSequence)
    problem = "the receiver is not a sequence";
  else if (seq->started)
    problem = "the sequence has already started";
  else if (!child)
    problem = "the tween is not alive";
  else if (child == seq)
    problem = "a sequence cannot hold itself";
  else if (child->nested)
    problem = "the tween is already in a sequence";
  else if (child->started)
    problem = "the tween has already started";
  if (problem) {
    LogWarning("sequence: tween not placed: {}", problem);
    assert(!"sequence: tween not placed");
    return;
  }
  // The span is fixed on placement, so an endless child or one whose duration is known only at
  // Begin could not be given one.
  if (child->loops < 0) {
    LogWarning("sequence: a nested tween cannot loop endlessly; it plays once");
    child->loops = 1;
  }
  if (child->speedBased && !child->isSequence) {
    LogWarning("sequence: a nested tween cannot be speed based; its speed is read as seconds");
    child->speedBased = false;
  }
  // Appending a child with delay 0.5 and two 1 s loops to a 2 s sequence gives start 2.5, span 2
  // and a new length of 4.5.
  const float at = join ? seq->lastItemStart : (time < 0 ? seq->duration : time);
  const SequenceItem item{childRef, at + std::max(child->delay, 0.0f),
                          child->duration * static_cast<float>(std::max(child->loops, 1))};
  // From now on RunPhase passes over the child and the sequence positions it.
  child->nested = true;
  // Stored without the child's delay, so a joined tween lines up with the placement at 2 in that
  // case, not with 2.5.
  seq->lastItemStart = at;
  seq->duration = std::max(seq->duration, item.start + item.span);
  // Equal starts go after the existing ones, so going forward the item placed later writes last.
  auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), item.start,
                              [](float start, const SequenceItem& other) { return start < other.start; });
  seq->items.insert(pos, item);
}

// Adds no item, just length: the next append starts later, while Join still refers to the last
// item placed.
void TweenPool::AppendInterval(TweenRef sequence, float seconds) {
  TweenSlot* seq = Configurable(sequence, "AppendInterval");
  if (!seq || !seq->isSequence) return;
  if (seq->started || !(seconds >= 0)) {
    LogWarning("sequence: interval of {} s refused", seconds);
    return;
  }
  seq->duration += seconds;
}

void TweenPool::InsertCallback(TweenRef sequence, float time, std::function<void()> callback) {
  TweenSlot* seq = Configurable(sequence, "InsertCallback");
  if (!seq || !seq->isSequence) return;
  if (seq->started) {
    LogWarning("sequence: callback refused, the sequence has already started");
    assert(!"sequence: callback added after the start");
    return;
  }
  // A negative time means the current end. A time past the end lengthens the sequence, so the
  // playhead can reach the callback.
  if (time < 0) time = seq->duration;
  seq->duration = std::max(seq->duration, time);
  auto pos = std::upper_bound(seq->callbacks.begin(), seq->callbacks.end(), time,
                              [](float t, const SequenceCallback& other) { return t < other.time; });
  seq->callbacks.insert(pos, SequenceCallback{time, std::move(callback)});
}

}  // namespace kp
