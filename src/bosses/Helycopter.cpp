/*
 * Animates the stage-end vehicle with tweens picked by transportType. Awake publishes the
 * component as the shared instance, Start begins the endless idle motion, and RunHelicopter later
 * starts the one departure without stopping that motion. The two can overlap because idling turns
 * the rotors or shakes the body, while the climb moves the component's own transform.
 */
#include "bosses/Helycopter.h"

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"

namespace kp {

namespace {

// The climb every flying look ends its departure with: units, s.
constexpr Vec3 kClimb{0, 25, 0};
constexpr float kClimbDuration = 2;
// Counted from the moment the climb tween is created: the helicopter begins to rise 1.1 s after
// the call, the space ship 2.3 s after it, since its sequence first takes 1.2 s.
constexpr float kClimbDelay = 1.1f;

}  // namespace

void Helycopter::Awake() {
  if (instance && instance.get() != this)
    LogWarning("Helycopter \"{}\": another Helycopter (\"{}\") is live; this one takes over", gameObject()->name(),
               instance->gameObject()->name());
  instance = this;
}

void Helycopter::OnDestroy() {
  // A vehicle that was replaced in Awake must not clear the handle, which by then points at its
  // successor.
  if (instance.get() == this) instance.Reset();
}

void Helycopter::Start() { Idle(); }

void Helycopter::Idle() {
  TweenManager& tweens = engine()->tweens();
  switch (transportType) {
    case TransportType::Helycopter: {
      // Main rotors a full turn each way every 0.85 s; the tail rotor a full
      // turn every 0.1 s, adding up, from 0.1 s on.
      const Vec3 turns[] = {{0, 360, 0}, {0, -360, 0}};
      // The index picks the direction, so the two rotors turn against each other; an empty first
      // slot still leaves the second at -360. Further entries stay still.
      for (size_t i = 0; i < vanesUp.size() && i < 2; ++i) {
        if (!vanesUp[i]) continue;
        TweenRotate(tweens, *vanesUp[i]->transform(), turns[i], 0.85f, RotateMode::WorldAxisAdd)
            .SetEase(Ease::Linear)
            .SetLoops(-1)
            .SetLink(this);
      }
      if (vaneBack)
        TweenRotate(tweens, *vaneBack->transform(), {0, 0, 360}, 0.1f, RotateMode::WorldAxisAdd)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Incremental)
            .SetDelay(0.1f)
            .SetLink(this);
      break;
    }
    case TransportType::SpaceShip:
      if (body)
        TweenShakeRotation(tweens, *body->transform(), 0.1f, 1.0f, 2, 90, true)
            .SetLoops(-1, LoopType::Yoyo)
            .SetLink(this);
      break;
    case TransportType::Ship:
      break;
  }
}

void Helycopter::RunHelicopter() {
  if (leaving_) return;  // one departure; a second call would send it twice as far
  leaving_ = true;
  TweenManager& tweens = engine()->tweens();
  switch (transportType) {
    case TransportType::Helycopter:
      TweenMove(tweens, *transform(), kClimb, kClimbDuration)
          .SetRelative()
          .SetEase(Ease::InQuad)
          .SetDelay(kClimbDelay)
          .SetLink(this);
      break;
    case TransportType::SpaceShip: {
      Sequence departure = CreateSequence(tweens);
      departure.AppendInterval(0.7f);
      if (door) {
        departure.Append(TweenLocalMoveY(tweens, *door->transform(), 0, 0.2f).SetEase(Ease::Linear));
        departure.Append(TweenLocalMoveX(tweens, *door->transform(), -0.05f, 0.3f).SetRelative().SetEase(Ease::Linear));
      } else {
        // As long as the two door tweens together (0.2 s and 0.3 s), so the callback runs at 1.2 s
        // with or without a door.
        departure.AppendInterval(0.5f);
      }
      departure.AppendCallback([this] {
        for (const Handle<ParticleSystem>& flame : fireFXs)
          if (flame) flame->emission.rateOverTime = 40;
        TweenMove(engine()->tweens(), *transform(), kClimb, kClimbDuration)
            .SetRelative()
            .SetEase(Ease::InQuad)
            .SetDelay(kClimbDelay)
            .SetLink(this);
      });
      departure.SetLink(this);
      break;
    }
    case TransportType::Ship:
      if (!body) break;
      DelayedCall(
          tweens, 0.7f,
          [this] {
            // The body was there when the call was scheduled but may have been destroyed in the
            // 0.7 s since.
            if (!body) return;
            TweenManager& later = engine()->tweens();
            // With SetSpeedBased the 9 is a speed, not a duration: from a local origin the path of
            // about 41.8 units takes about 4.6 s. The target is an absolute local position.
            TweenLocalMove(later, *body->transform(), {-40, 2.5f, 12}, 9).SetSpeedBased().SetEase(Ease::InCirc).SetLink(this);
            TweenLocalRotate(later, *body->transform(), {0, 160, 0}, 9).SetSpeedBased().SetLink(this);
          },
          true)
          .SetLink(this);
      break;
  }
}

void Helycopter::Describe(FieldList<Helycopter>& f) {
  // leaving_ is run-time state, so it has no entry and starts false.
  f.Field("transportType", &Helycopter::transportType)
      .Field("body", &Helycopter::body)
      .Field("vanesUp", &Helycopter::vanesUp)
      .Field("vaneBack", &Helycopter::vaneBack)
      .Field("parentTpPoints", &Helycopter::parentTpPoints)
      .Field("parentHsPoints", &Helycopter::parentHsPoints)
      .Field("lastPoints", &Helycopter::lastPoints)
      .Field("numLastPoint", &Helycopter::numLastPoint)
      .Field("door", &Helycopter::door)
      .Field("fireFXs", &Helycopter::fireFXs);
}

}  // namespace kp
