#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/scene/FieldList.h"
#include "platform/scene/Layers.h"

namespace kp {

// Which of the 32 layers collide with which: symmetric, every pair colliding
// by default. Pairs that do not collide make no contacts and no trigger
// events; queries filter by their own masks instead.
class LayerCollisionMatrix {
 public:
  LayerCollisionMatrix() { rows_.fill(kAllLayers); }

  // Out-of-range layers never collide (and assert).
  bool Collides(int a, int b) const;
  // Symmetric; out-of-range layers are refused with a warning.
  void SetCollides(int a, int b, bool collides);
  // The layers that `layer` collides with (0 for an out-of-range layer).
  LayerMask CollisionMask(int layer) const;

  bool operator==(const LayerCollisionMatrix& other) const { return rows_ == other.rows_; }

 private:
  std::array<LayerMask, 32> rows_;
};

// Two layers, by name, that do not collide: the authored form of the matrix.
struct IgnoredLayerPair {
  std::string first;
  std::string second;

  static void Describe(FieldList<IgnoredLayerPair>& f) {
    f.Field("first", &IgnoredLayerPair::first).Field("second", &IgnoredLayerPair::second);
  }
};

// The matrix that `pairs` describe, layer names looked up in `layers`. Each
// unknown name adds a message to `errors` naming the pair ("ignoredLayerPairs[2].second")
// and is skipped.
LayerCollisionMatrix BuildLayerCollisionMatrix(const LayerTable& layers, const std::vector<IgnoredLayerPair>& pairs,
                                               std::vector<std::string>& errors);

}  // namespace kp
