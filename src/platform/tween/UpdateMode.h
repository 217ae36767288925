#pragma once

namespace kp {

// Which clock drives a tween and where in the frame it is advanced (see
// scene/Lifecycle.h for the frame order).
//  Scaled:       after Update and routines, by the scaled delta (freezes at time scale 0).
//  Unscaled:     same place, by the real delta (keeps running at time scale 0).
//  Physics:      inside every fixed step, after the physics step, by the fixed step.
//  Late:         after LateUpdate, by the scaled delta.
//  LateUnscaled: after LateUpdate, by the real delta.
enum class UpdateMode { Scaled, Unscaled, Physics, Late, LateUnscaled };

}  // namespace kp
