#pragma once

// Internal to the tween module (and to modules that add tween shortcuts): the
// slots behind the Tween and Sequence handles, and the code that plays them.
// Game code uses the handles and shortcuts instead.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/math/Ease.h"
#include "platform/scene/Object.h"
#include "platform/tween/LoopType.h"
#include "platform/tween/TweenDriver.h"
#include "platform/tween/UpdateMode.h"

namespace kp {

class AnimationCurve;
class Engine;

// Names one life of one slot: `id` is the slot (the top bit marks the sequence
// pool), `generation` the life; a slot's generation grows each time it is reused.
struct TweenRef {
  uint32_t id = 0;
  uint32_t generation = 0;
};

struct SequenceItem {
  TweenRef child;
  float start = 0;  // seconds on the timeline, the child's own delay included
  float span = 0;   // the child's duration times its loops
};

struct SequenceCallback {
  float time = 0;
  std::function<void()> callback;
};

inline constexpr size_t kTweenDriverBytes = 192;

struct TweenSlot {
  uint32_t id = 0;  // fixed when the slot is made
  uint32_t generation = 0;
  bool inUse = false;
  bool isSequence = false;

  // --- Options. ---
  bool relative = false;
  bool speedBased = false;
  bool paused = false;
  UpdateMode mode = UpdateMode::Scaled;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: endless
  // Seconds per loop (a speed until a speed-based tween starts; a sequence's timeline length).
  float duration = 0;
  float delay = 0;
  float timeScale = 1;
  const void* target = nullptr;
  std::shared_ptr<LifeToken> guard;  // set by shortcuts, never cleared
  std::shared_ptr<LifeToken> link;   // SetLink
  std::shared_ptr<const AnimationCurve> curve;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // --- Progress. ---
  // Double so that many small float steps add up to a duration on time.
  bool started = false;
  double delayElapsed = 0;
  int loopIndex = 0;
  double loopTime = 0;  // seconds into the current loop, [0, duration]

  // --- Nested in a sequence. ---
  bool nested = false;
  float seekTime = -1;  // last time its sequence put it at; -1 before its start

  // --- Sequences. ---
  std::vector<SequenceItem> items;  // by start time, then insertion order
  std::vector<SequenceCallback> callbacks;  // by time, then insertion order
  float lastItemStart = 0;  // where Join places
  float playhead = 0;       // timeline seconds last played to
  int pass = 0;             // loop the playhead is in
  bool inclusive = false;   // the next move also fires callbacks at the playhead itself

  TweenDriver* driver = nullptr;
  alignas(std::max_align_t) std::byte driverStorage[kTweenDriverBytes];
};

enum class TweenPhase { Physics, Update, Late };

class TweenPool {
 public:
  static constexpr uint32_t kSequenceBit = 0x80000000u;

  explicit TweenPool(Engine& engine);
  ~TweenPool();
  TweenPool(const TweenPool&) = delete;
  TweenPool& operator=(const TweenPool&) = delete;

  // --- Creation. A new tween is idle, with the default options. ---
  // `duration`: seconds per loop (or a speed, once SetSpeedBased). The driver
  // is built in the slot from `args`.
  template <class D, class... Args>
  TweenRef CreateTween(float duration, Args&&... args) {
    static_assert(sizeof(D) <= kTweenDriverBytes, "driver too large for a tween slot");
    static_assert(alignof(D) <= alignof(std::max_align_t));
    TweenRef ref = Acquire(false, duration);
    TweenSlot& slot = *Resolve(ref);
    slot.driver = new (slot.driverStorage) D(std::forward<Args>(args)...);
    return ref;
  }
  // A tween that writes nothing (timers, delayed calls).
  TweenRef CreateEmpty(float duration) { return Acquire(false, duration); }
  TweenRef CreateSequence() { return Acquire(true, 0); }

  // The slot while `ref` names its current life, else null.
  TweenSlot* Resolve(TweenRef ref);
  const TweenSlot* Resolve(TweenRef ref) const;
  // The slot if alive and free to reconfigure; a nested one is refused (the
  // warning names `what`).
  TweenSlot* Configurable(TweenRef ref, const char* what);

  // --- Frame loop. ---
  void RunPhase(TweenPhase phase, float scaledDelta, float unscaledDelta);
  void KillAll();

  // --- Control. ---
  void Kill(TweenRef ref, bool complete);
  void Complete(TweenRef ref);
  void From(TweenRef ref);
  int KillTarget(const void* target, bool complete);
  bool IsTweening(const void* target, bool playingOnly) const;
  void SetTimeScaleOfAll(float scale);

  // --- Sequence building. `time` < 0 appends at the end; `join` places at the
  // last item's time. ---
  void InsertItem(TweenRef sequence, TweenRef child, float time, bool join);
  void AppendInterval(TweenRef sequence, float seconds);
  void InsertCallback(TweenRef sequence, float time, std::function<void()> callback);

  // --- Pool. ---
  void SetCapacity(int tweens, int sequences);
  int tweenCapacity() const { return tweens_.capacity; }
  int sequenceCapacity() const { return sequences_.capacity; }
  int activeTweenCount() const { return tweens_.live; }
  int activeSequenceCount() const { return sequences_.live; }
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease defaultEase() const { return defaultEase_; }

 private:
  static constexpr uint32_t kChunkShift = 6;
  static constexpr uint32_t kChunkSize = 1u << kChunkShift;

  struct Storage {
    std::vector<std::unique_ptr<TweenSlot[]>> chunks;
    uint32_t bit = 0;    // kSequenceBit for the sequence pool
    uint32_t count = 0;  // slots constructed
    std::vector<uint32_t> freeList;
    int capacity = 0;
    int live = 0;
    bool warned = false;
    TweenSlot& At(uint32_t index) { return chunks[index >> kChunkShift][index & (kChunkSize - 1)]; }
    const TweenSlot& At(uint32_t index) const { return chunks[index >> kChunkShift][index & (kChunkSize - 1)]; }
    void Grow(uint32_t toCount);
    void Reserve(int slots);
  };

  // Entered by everything that may run user code (callbacks, getters, setters).
  // A slot that ends is parked until the outermost scope closes, so a callback
  // that kills its own tween, or creates tweens, never sees its slot reused.
  struct Scope {
    explicit Scope(TweenPool& pool) : pool(pool) { ++pool.depth_; }
    ~Scope() {
      if (--pool.depth_ == 0) pool.FlushEnded();
    }
    TweenPool& pool;
  };

  TweenRef Acquire(bool sequence, float duration);
  void FlushEnded();
  Storage& StorageOf(uint32_t id) { return (id & kSequenceBit) ? sequences_ : tweens_; }
  template <class F>
  void ForEachSlot(F&& f) const;

  static bool Alive(const TweenSlot& slot, uint32_t generation) {
    return slot.inUse && slot.generation == generation;
  }
  static bool LifeOk(const TweenSlot& slot) {
    return (!slot.guard || slot.guard->alive) && (!slot.link || slot.link->alive);
  }
  // Runs a callback of `slot`; false when the slot's life ended meanwhile.
  bool Fire(TweenSlot& slot, uint32_t generation, std::function<void()>& callback);

  void Step(TweenSlot& slot, uint32_t generation, float dt);
  bool Begin(TweenSlot& slot, uint32_t generation, bool silent);
  void Advance(TweenSlot& slot, uint32_t generation, float dt);
  void Finish(TweenSlot& slot, uint32_t generation);
  void CompleteSlot(TweenSlot& slot, uint32_t generation);
  // Writes the value for the slot's loopIndex and loopTime.
  bool ApplyCurrent(TweenSlot& slot, uint32_t generation, bool silent);
  float EaseOf(const TweenSlot& slot, float progress) const;
  // Ends a life: the slot is free for handles at once, reusable once parked.
  void End(TweenSlot& slot, bool fireKill);

  // Sequences.
  bool MoveSequence(TweenSlot& seq, uint32_t generation, int pass, float position, bool silent);
  bool MoveTimeline(TweenSlot& seq, uint32_t generation, float to, bool silent);
  bool DriveItems(TweenSlot& seq, uint32_t generation, float position, bool forward, bool silent);
  void SeekChild(TweenSlot& child, uint32_t generation, float time, float span, bool forward, bool silent);
  float PassStart(const TweenSlot& seq, int pass) const;
  float PassEnd(const TweenSlot& seq, int pass) const;

  Engine* engine_;
  Storage tweens_;
  Storage sequences_;
  std::vector<TweenRef> active_;  // top-level tweens and sequences in creation order
  std::vector<uint32_t> ended_;   // parked slot ids
  int depth_ = 0;
  Ease defaultEase_ = Ease::OutQuad;
};

}  // namespace kp
