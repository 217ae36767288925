#pragma once

#include <vector>

#include "platform/math/Mat4.h"
#include "platform/render/Rect.h"

namespace kp {

class Canvas;
class Graphic;
class SceneObject;

// The graphics of one root canvas in drawing order, with what the objects
// above each one imply: its canvas-space matrix, group alpha and flags, mask
// clipping and the layer it draws in. Built fresh for each use (drawing, a ray
// cast): the tree may change between uses.
struct CanvasTree {
  struct Node {
    Graphic* graphic = nullptr;
    // The graphic's own space to canvas space.
    Mat4 toCanvas;
    float alpha = 1;
    bool blocksRaycasts = true;
    // Index into clips, -1 when no mask is above.
    int clip = -1;
    // Index into layers.
    int layer = 0;
    // False for the graphic of a mask that hides its own graphic.
    bool visible = true;
  };
  struct Layer {
    Canvas* canvas = nullptr;
    int sortingOrder = 0;
  };

  std::vector<Node> nodes;
  std::vector<Rect> clips;  // canvas space, axis-aligned
  std::vector<Layer> layers;

  // `root` must be a root canvas on an active object.
  void Build(Canvas& root);
};

}  // namespace kp
