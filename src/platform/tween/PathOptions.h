#pragma once

namespace kp {

// Where a path tween turns the object while it moves.
//  None:     rotation untouched.
//  ToPath2D: turns about z so that the object's right (+x) points along the path
//            as seen in the x-y plane.
//  ToPath:   turns so that the object's forward (+z) points along the path, up kept y.
enum class PathOrient { None, ToPath2D, ToPath };

struct PathOptions {
  // A closed path runs back to the position the tween started from.
  bool closed = false;
  // Catmull-Rom samples per segment; lengths (and so speed) are measured on them.
  int resolution = 10;
  PathOrient orient = PathOrient::None;
  // Points (and orientation) in the parent's space instead of world space.
  bool local = false;
};

}  // namespace kp
