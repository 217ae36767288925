/*
 * Keeps a table of 32 bit rows in which bit b of row a says whether layers a and b collide, and
 * turns authored name pairs into such a table. SetCollides writes both mirrored bits, so Collides
 * and CollisionMask can each answer from a single row. BuildLayerCollisionMatrix starts from the
 * all-colliding default and clears the pairs whose two names both resolve.
 */
#include "platform/physics/LayerCollisionMatrix.h"

#include <cassert>

#include <fmt/core.h>

#include "platform/log/Log.h"

namespace kp {

namespace {
bool InRange(int layer) { return layer >= 0 && layer < 32; }
}  // namespace

bool LayerCollisionMatrix::Collides(int a, int b) const {
  assert(InRange(a) && InRange(b));
  if (!InRange(a) || !InRange(b)) return false;
  return (rows_[static_cast<size_t>(a)] >> b) & 1u;
}

void LayerCollisionMatrix::SetCollides(int a, int b, bool collides) {
  if (!InRange(a) || !InRange(b)) {
    LogWarning("layer collision matrix: layers {} and {} must be in 0..31", a, b);
    return;
  }
  auto set = [&](int row, int bit) {
    LayerMask& m = rows_[static_cast<size_t>(row)];
    // For layers 2 and 5 this changes bit 5 of row 2, then bit 2 of row 5; a layer paired with
    // itself writes the same bit twice.
    m = collides ? (m | (1u << bit)) : (m & ~(1u << bit));
  };
  set(a, b);
  set(b, a);
}

LayerMask LayerCollisionMatrix::CollisionMask(int layer) const {
  return InRange(layer) ? rows_[static_cast<size_t>(layer)] : 0u;
}

LayerCollisionMatrix BuildLayerCollisionMatrix(const LayerTable& layers, const std::vector<IgnoredLayerPair>& pairs,
                                               std::vector<std::string>& errors) {
  LayerCollisionMatrix matrix;
  for (size_t i = 0; i < pairs.size(); ++i) {
    int a = layers.NameToLayer(pairs[i].first);
    int b = layers.NameToLayer(pairs[i].second);
    // Each name is checked on its own, so a pair with two unknown names gives two messages.
    if (a < 0) errors.push_back(fmt::format("ignoredLayerPairs[{}].first: no layer is named '{}'", i, pairs[i].first));
    if (b < 0)
      errors.push_back(fmt::format("ignoredLayerPairs[{}].second: no layer is named '{}'", i, pairs[i].second));
    if (a >= 0 && b >= 0) matrix.SetCollides(a, b, false);
  }
  return matrix;
}

}  // namespace kp
