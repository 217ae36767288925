#pragma once

#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/tween/PathOptions.h"
#include "platform/tween/RotateMode.h"
#include "platform/tween/Tween.h"

namespace kp {

class Transform;
class TweenManager;

// Tweens of a transform. Each sets the transform as its target (Kill(&t),
// IsTweening(&t)) and is tied to the transform's object: when that object is
// destroyed the tween ends silently. Values are read when the tween starts (see
// Tween.h); "Local" forms work in the parent's space. duration: seconds, or a
// speed (units or degrees per second) once SetSpeedBased.

// --- Move (SetRelative: `end` is an offset). ---
Tween TweenMove(TweenManager& manager, Transform& transform, Vec3 end, float duration);
Tween TweenLocalMove(TweenManager& manager, Transform& transform, Vec3 end, float duration);
// One coordinate only; the others stay free for anything else to move.
Tween TweenMoveX(TweenManager& manager, Transform& transform, float end, float duration);
Tween TweenMoveY(TweenManager& manager, Transform& transform, float end, float duration);
Tween TweenMoveZ(TweenManager& manager, Transform& transform, float end, float duration);
Tween TweenLocalMoveX(TweenManager& manager, Transform& transform, float end, float duration);
Tween TweenLocalMoveY(TweenManager& manager, Transform& transform, float end, float duration);
Tween TweenLocalMoveZ(TweenManager& manager, Transform& transform, float end, float duration);

// Moves to `end` in `numJumps` hops: along the straight line from start to end
// plus, on each hop, a parabola up the world (or parent) y axis peaking
// `jumpPower` above that line. The ease shapes the progress along the whole
// path, so hops keep their shape and the tween lands exactly on `end`.
Tween TweenJump(TweenManager& manager, Transform& transform, Vec3 end, float jumpPower, int numJumps, float duration);
Tween TweenLocalJump(TweenManager& manager, Transform& transform, Vec3 end, float jumpPower, int numJumps,
                     float duration);

// --- Rotate to Euler angles in degrees (see RotateMode). SetRelative adds the
// angles to the start's Euler angles; the *AxisAdd modes are always relative.
// Speed based: degrees per second along the turn. ---
Tween TweenRotate(TweenManager& manager, Transform& transform, Vec3 endEuler, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween TweenLocalRotate(TweenManager& manager, Transform& transform, Vec3 endEuler, float duration,
                       RotateMode mode = RotateMode::Fast);
// Shortest turn to `end`; SetRelative: end = start * `end`.
Tween TweenRotateQuaternion(TweenManager& manager, Transform& transform, Quat end, float duration);
Tween TweenLocalRotateQuaternion(TweenManager& manager, Transform& transform, Quat end, float duration);

// --- Local scale (SetRelative: `end` is added; From() for "scale from"). ---
Tween TweenScale(TweenManager& manager, Transform& transform, Vec3 end, float duration);
Tween TweenScale(TweenManager& manager, Transform& transform, float end, float duration);

// --- Punch: a blow of `punch` that springs back and settles on the start value
// (local position, local scale, or local rotation by `punch` Euler degrees).
// vibrato: half-swings over the duration; elasticity in [0,1]: how far past the
// start each swing back goes (1: as far as the punch, 0: not at all). Linear
// unless eased. ---
Tween TweenPunchPosition(TweenManager& manager, Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1);
Tween TweenPunchScale(TweenManager& manager, Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                      float elasticity = 1);
Tween TweenPunchRotation(TweenManager& manager, Transform& transform, Vec3 punch, float duration, int vibrato = 10,
                         float elasticity = 1);

// --- Shake around the start value, ending on it (see TweenShakeValue for the
// parameters; rotation strength in degrees). Linear unless eased. ---
Tween TweenShakePosition(TweenManager& manager, Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true);
Tween TweenShakePosition(TweenManager& manager, Transform& transform, float duration, float strength = 1,
                         int vibrato = 10, float randomness = 90, bool fadeOut = true);
Tween TweenShakeRotation(TweenManager& manager, Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true);
Tween TweenShakeRotation(TweenManager& manager, Transform& transform, float duration, float strength = 90,
                         int vibrato = 10, float randomness = 90, bool fadeOut = true);
Tween TweenShakeScale(TweenManager& manager, Transform& transform, float duration, Vec3 strength, int vibrato = 10,
                      float randomness = 90, bool fadeOut = true);
Tween TweenShakeScale(TweenManager& manager, Transform& transform, float duration, float strength = 1,
                      int vibrato = 10, float randomness = 90, bool fadeOut = true);

// --- Path: from the start position through `points` along a Catmull-Rom curve
// at even speed (lengths measured on options.resolution samples per segment),
// back to the start when closed. SetRelative: points are offsets from the
// start. Speed based: units per second along the curve. Incremental loops of an
// open path carry on from its end. ---
Tween TweenPath(TweenManager& manager, Transform& transform, std::vector<Vec3> points, float duration,
                PathOptions options = {});

}  // namespace kp
