/*
 * Forwards timeline building to the manager's TweenPool, which holds the timeline; a Sequence
 * itself is just a manager pointer, an id and a generation. CreateSequence makes the pool entry,
 * and the builder calls then add items to it. A default-made Sequence has no manager, so its
 * builders do nothing and still return *this for chaining.
 */
#include "platform/tween/Sequence.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPool.h"

namespace kp {

namespace {

// Negative times must not reach the pool, where -1 asks for the end of the timeline. NaN fails the
// comparison as well and becomes 0.
float NonNegative(float seconds, const char* what) {
  if (seconds >= 0) return seconds;
  LogWarning("sequence: {} at {} s placed at 0", what, seconds);
  return 0;
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
  if (manager_) manager_->pool().InsertItem(TweenRef{id_, generation_}, TweenRef{tween.id_, tween.generation_}, -1, false);
  return *this;
}
Sequence& Sequence::Append(const Sequence& sequence) { return Append(sequence.AsTween()); }

Sequence& Sequence::Join(const Tween& tween) {
  // The true flag asks for the start time of the item placed last, instead of a time of its own.
  if (manager_) manager_->pool().InsertItem(TweenRef{id_, generation_}, TweenRef{tween.id_, tween.generation_}, 0, true);
  return *this;
}
Sequence& Sequence::Join(const Sequence& sequence) { return Join(sequence.AsTween()); }

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
  if (manager_)
    manager_->pool().InsertItem(TweenRef{id_, generation_}, TweenRef{tween.id_, tween.generation_},
                                NonNegative(seconds, "tween"), false);
  return *this;
}
Sequence& Sequence::Insert(float seconds, const Sequence& sequence) {
  return Insert(seconds, sequence.AsTween());
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (manager_) manager_->pool().AppendInterval(TweenRef{id_, generation_}, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (manager_) manager_->pool().InsertCallback(TweenRef{id_, generation_}, -1, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
  if (manager_)
    manager_->pool().InsertCallback(TweenRef{id_, generation_}, NonNegative(seconds, "callback"), std::move(callback));
  return *this;
}

float Sequence::TimelineLength() const {
  // A sequence without a manager, or whose handle no longer resolves, reports length 0.
  const TweenSlot* s = manager_ ? manager_->pool().Resolve(TweenRef{id_, generation_}) : nullptr;
  return s ? s->duration : 0;
}

Sequence CreateSequence(TweenManager& manager) {
  TweenRef ref = manager.pool().CreateSequence();
  return Sequence(&manager, ref.id, ref.generation);
}

}  // namespace kp
