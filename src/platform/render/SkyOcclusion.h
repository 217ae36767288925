#pragma once

#include <algorithm>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"

namespace kp {

class Mesh;
struct RenderView;

// Which cells of the sky's screen grid are wholly hidden behind big opaque
// convex meshes. The sky is drawn after the opaque pass with a depth test on
// every pixel it covers; leaving out the hidden cells spares the software
// rasterizer that work without changing a pixel.
//
// Cells run row by row from the bottom-left of the viewport; cell (c, r) spans
// [c, c + 1] / columns by [r, r + 1] / rows of it.
class SkyOcclusion {
 public:
  SkyOcclusion(int columns, int rows, float viewportWidth, float viewportHeight);

  // An opaque draw of `mesh` (all of it, drawn without discarding pixels)
  // hides what it covers. Only meshes marked convex and big enough on screen
  // to cover a cell count; a closed one must lie wholly beyond the near plane
  // (a cut one shows its inside), a flat one must face the camera unless
  // `doubleSided`.
  void AddOccluder(const Mesh& mesh, const Mat4& model, const RenderView& view, bool doubleSided);

  // Something opaque is drawn somewhere inside this world box: the cells it
  // may reach on screen need the depth test. Every opaque draw must be
  // reported (or CoverAll called) before OpenCells is asked.
  void AddCover(const Bounds& worldBounds, const RenderView& view);
  void CoverAll() { std::fill(covered_.begin(), covered_.end(), true); }

  bool Hidden(int column, int row) const;
  // The visible cells' indices (row * columns + column), as the sky draws them.
  std::vector<float> VisibleCells() const;
  // Of those, the ones nothing opaque reaches (drawn without a depth test, which
  // costs the software rasterizer about what shading does) and the rest.
  std::vector<float> OpenCells() const;
  std::vector<float> CoveredCells() const;
  int cellCount() const { return columns_ * rows_; }

 private:
  std::vector<float> Cells(bool anyCover, bool covered) const;

  int columns_, rows_;
  float width_, height_;
  std::vector<bool> hidden_;
  std::vector<bool> covered_;
};

}  // namespace kp
