/*
 * Keeps a rectangle as corner plus size and derives its far edges and centre on demand, so moving
 * x or y shifts the whole rectangle.
 */
#pragma once

#include "platform/math/Vec2.h"

namespace kp {

// An axis-aligned rectangle: its minimum corner (x, y) and its size. In screen
// and texture space y grows upward.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
  // Edges become a size by subtraction: MinMax(2, 1, 5, 3) stores x 2, y 1, width 3, height 2.
  // Edges given in the wrong order are not swapped and leave a negative size.
  static constexpr Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
    return {xMin, yMin, xMax - xMin, yMax - yMin};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 size() const { return {width, height}; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

  // Minimum edges inclusive, maximum edges exclusive.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  // Strict comparisons, so rectangles that only share an edge do not overlap: x from 0 to 2
  // against 2 to 4 gives false.
  constexpr bool Overlaps(const Rect& o) const {
    return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
  }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

}  // namespace kp
