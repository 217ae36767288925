#pragma once

namespace kp {

// How a rotation tween reads its Euler angles (degrees).
//  Fast:          turns along the shortest way to the end rotation (never more than 180 degrees).
//  FastBeyond360: interpolates the Euler angles themselves, so (0, 720, 0) from
//                 identity spins twice round y.
//  LocalAxisAdd:  always relative: turns by the angles about the object's own axes
//                 (end = start * Euler(angles)).
//  WorldAxisAdd:  always relative: turns by the angles about the axes of the space
//                 being tweened (world, or the parent's for local rotation:
//                 end = Euler(angles) * start).
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd, WorldAxisAdd };

}  // namespace kp
