#pragma once

// GLSL 3.30 sources of the GL backend; internal to render/. Variants are made
// by prepending #define lines after the version line.
namespace kp::glsl {

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDynamicVertex;
extern const char* const kDynamicFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;
// The sky's screen grid, two triangles a cell, drawn one instance a cell
// (attribute 0: the cell's index, row by row from the bottom left).
inline constexpr int kSkyColumns = 6;
inline constexpr int kSkyRows = 24;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;

}  // namespace kp::glsl
