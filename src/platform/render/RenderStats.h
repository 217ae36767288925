#pragma once

namespace kp {

// What the last frame cost the renderer.
struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int meshesDrawn = 0;    // mesh parts submitted after culling
  int meshesCulled = 0;   // outside a camera's view or culling mask
  int instancedBatches = 0;
  int triangles = 0;
  int skyCells = 0;  // of the sky's screen grid, drawn; the rest lay behind opaque meshes        // of meshes, dynamic geometry and the interface
  int dynamicVertices = 0;  // particles, trails, lines, sprites
  int uiQuads = 0;
  int debugLines = 0;
};

}  // namespace kp
