/*
 * Hands the frame loop, the kills and the pool settings of an engine's tweens to one
 * heap-allocated TweenPool, which holds the state. Each of the three update calls becomes one
 * RunPhase pass that steps the tweens whose mode belongs to that phase.
 */
#include "platform/tween/TweenManager.h"

#include "platform/tween/TweenPool.h"

namespace kp {

TweenManager::TweenManager(Engine& engine) : pool_(std::make_unique<TweenPool>(engine)) {}

// Defaulted here, where TweenPool is complete: the header only forward-declares it, and unique_ptr
// cannot delete an incomplete type.
TweenManager::~TweenManager() = default;

// Physics tweens read just the scaled delta, so the second argument has no effect.
void TweenManager::UpdatePhysicsStep(float step) { pool_->RunPhase(TweenPhase::Physics, step, step); }

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
  pool_->RunPhase(TweenPhase::Update, scaledDelta, unscaledDelta);
}

void TweenManager::LateUpdate(float scaledDelta, float unscaledDelta) {
  pool_->RunPhase(TweenPhase::Late, scaledDelta, unscaledDelta);
}

void TweenManager::KillAll() { pool_->KillAll(); }

void TweenManager::SetCapacity(int tweens, int sequences) { pool_->SetCapacity(tweens, sequences); }
int TweenManager::tweenCapacity() const { return pool_->tweenCapacity(); }
int TweenManager::sequenceCapacity() const { return pool_->sequenceCapacity(); }
int TweenManager::activeTweenCount() const { return pool_->activeTweenCount(); }
int TweenManager::activeSequenceCount() const { return pool_->activeSequenceCount(); }

void TweenManager::SetDefaultEase(Ease ease) { pool_->SetDefaultEase(ease); }
Ease TweenManager::defaultEase() const { return pool_->defaultEase(); }

int TweenManager::Kill(const void* target, bool complete) { return pool_->KillTarget(target, complete); }

bool TweenManager::IsTweening(const void* target, bool playingOnly) const {
  return pool_->IsTweening(target, playingOnly);
}

void TweenManager::SetTimeScaleOfAll(float scale) { pool_->SetTimeScaleOfAll(scale); }

}  // namespace kp
