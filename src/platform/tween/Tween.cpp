/*
 * Gives tween and sequence handles their behaviour by forwarding each call to the manager's pool.
 * A handle holds only a manager pointer, an id and a generation, so the state it changes lives in
 * a pool slot that is looked up again on every call. Setters go through Configurable and write the
 * slot only if one comes back, and they return the handle either way, so a chain carries on over
 * an ended tween. Queries use Resolve instead and fall back to false, 0 or null.
 */
#include "platform/tween/Tween.h"

#include <cassert>
#include <cmath>
#include <memory>

#include "platform/log/Log.h"
#include "platform/math/AnimationCurve.h"
#include "platform/scene/Object.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenPool.h"

namespace kp {

namespace {

// A default-constructed handle has no manager, so it yields null here and its setters do nothing.
TweenSlot* Configurable(TweenManager* manager, uint32_t id, uint32_t generation, const char* what) {
  return manager ? manager->pool().Configurable(TweenRef{id, generation}, what) : nullptr;
}

}  // namespace

// Declares `s`, so it has to be the condition of an `if`: the body runs only with a non-null slot,
// and `s` is out of scope after it.
#define KP_TWEEN_SLOT(what) TweenSlot* s = Configurable(manager_, id_, generation_, what)

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease) {
  if (KP_TWEEN_SLOT("SetEase")) {
    s->ease = ease;
    // The curve overload leaves `ease` alone, so a curve set earlier has to be dropped for the new
    // ease to count.
    s->curve.reset();
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(std::string_view easeName) {
  if (KP_TWEEN_SLOT("SetEase")) {
    // Begins from the manager's default, not the slot's present ease, so an unknown name also
    // discards an ease or curve set before.
    Ease ease = manager_->defaultEase();
    if (!TryParseEase(easeName, ease))
      LogWarning("tween: unknown ease '{}'; using {}", easeName, EaseName(manager_->defaultEase()));
    s->ease = ease;
    s->curve.reset();
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(const AnimationCurve& curve) {
  if (KP_TWEEN_SLOT("SetEase")) s->curve = std::make_shared<const AnimationCurve>(curve);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
  if (KP_TWEEN_SLOT("SetDelay")) {
    // Written as a negated comparison because NaN fails every comparison; isfinite then catches
    // infinity. A refused delay leaves the earlier one in place.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
      LogWarning("tween: delay {} refused", seconds);
      return self();
    }
    s->delay = seconds;
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLoops(int loops, LoopType type) {
  if (KP_TWEEN_SLOT("SetLoops")) {
    assert(loops >= -1);
    // Without asserts, -5 becomes -1 (endless); 0 becomes 1, and 3 stays 3.
    s->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    s->loopType = type;
    if (s->isSequence && type == LoopType::Incremental) {
      LogWarning("sequence: Incremental loops play as Restart");
      s->loopType = LoopType::Restart;
    }
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetUpdate(UpdateMode mode) {
  if (KP_TWEEN_SLOT("SetUpdate")) s->mode = mode;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetRelative(bool relative) {
  if (KP_TWEEN_SLOT("SetRelative")) s->relative = relative;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetSpeedBased(bool speedBased) {
  if (KP_TWEEN_SLOT("SetSpeedBased")) {
    // By then a speed has already been turned into seconds, so changing the flag would misread
    // `duration`.
    if (s->started)
      LogWarning("tween: SetSpeedBased after the start is ignored");
    else
      s->speedBased = speedBased;
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetTarget(const void* target) {
  if (KP_TWEEN_SLOT("SetTarget")) s->target = target;
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLink(const Object* object) {
  if (KP_TWEEN_SLOT("SetLink")) {
    if (object)
      s->link = object->lifeToken();
    else
      s->link.reset();
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::BindTarget(const void* target, const Object& owner) {
  if (KP_TWEEN_SLOT("BindTarget")) {
    s->target = target;
    // Kept apart from `link`, so SetLink(nullptr) clears only the link and this tie stays.
    s->guard = owner.lifeToken();
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::SetTimeScale(float scale) {
  if (KP_TWEEN_SLOT("SetTimeScale")) {
    // 0 passes and holds the tween; NaN, infinity and negatives keep the previous scale.
    if (!(scale >= 0) || !std::isfinite(scale))
      LogWarning("tween: time scale {} refused", scale);
    else
      s->timeScale = scale;
  }
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnStart(std::function<void()> callback) {
  // Passing an empty function removes the callback set earlier.
  if (KP_TWEEN_SLOT("OnStart")) s->onStart = std::move(callback);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnUpdate(std::function<void()> callback) {
  if (KP_TWEEN_SLOT("OnUpdate")) s->onUpdate = std::move(callback);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnStepComplete(std::function<void()> callback) {
  if (KP_TWEEN_SLOT("OnStepComplete")) s->onStepComplete = std::move(callback);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnComplete(std::function<void()> callback) {
  if (KP_TWEEN_SLOT("OnComplete")) s->onComplete = std::move(callback);
  return self();
}

template <class Self>
Self& TweenHandle<Self>::OnKill(std::function<void()> callback) {
  if (KP_TWEEN_SLOT("OnKill")) s->onKill = std::move(callback);
  return self();
}

template <class Self>
void TweenHandle<Self>::Kill(bool complete) {
  if (manager_) manager_->pool().Kill(TweenRef{id_, generation_}, complete);
}

template <class Self>
void TweenHandle<Self>::Complete() {
  if (manager_) manager_->pool().Complete(TweenRef{id_, generation_});
}

template <class Self>
void TweenHandle<Self>::Pause() {
  if (KP_TWEEN_SLOT("Pause")) s->paused = true;
}

template <class Self>
void TweenHandle<Self>::Play() {
  if (KP_TWEEN_SLOT("Play")) s->paused = false;
}

template <class Self>
bool TweenHandle<Self>::IsActive() const {
  return manager_ && manager_->pool().Resolve(TweenRef{id_, generation_});
}

template <class Self>
bool TweenHandle<Self>::IsPlaying() const {
  const TweenSlot* s = manager_ ? manager_->pool().Resolve(TweenRef{id_, generation_}) : nullptr;
  // Also true during the delay, since only the paused flag is tested.
  return s && !s->paused;
}

template <class Self>
float TweenHandle<Self>::Duration() const {
  const TweenSlot* s = manager_ ? manager_->pool().Resolve(TweenRef{id_, generation_}) : nullptr;
  // Until the start `duration` still holds the speed: 20 units at 5 per second reads 0 before it
  // and 4 after.
  if (!s || (s->speedBased && !s->started)) return 0;
  return s->duration;
}

template <class Self>
int TweenHandle<Self>::CompletedLoops() const {
  const TweenSlot* s = manager_ ? manager_->pool().Resolve(TweenRef{id_, generation_}) : nullptr;
  // An ended tween reads 0 too, just like one in its first loop; IsActive tells them apart.
  return s ? s->loopIndex : 0;
}

template <class Self>
const void* TweenHandle<Self>::target() const {
  const TweenSlot* s = manager_ ? manager_->pool().Resolve(TweenRef{id_, generation_}) : nullptr;
  return s ? s->target : nullptr;
}

#undef KP_TWEEN_SLOT

Tween& Tween::From() {
  if (manager_) manager_->pool().From(TweenRef{id_, generation_});
  return *this;
}

// The member templates are defined only in this .cpp, so each handle type must be instantiated
// here or its callers fail to link.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

}  // namespace kp
