#pragma once

#include <memory>
#include <string>

#include "platform/render/RenderBackend.h"

namespace kp {

// Creates the OpenGL 3.3 core backend on the context current on this thread.
// Null, with `error` saying why, when functions are missing or shaders fail.
std::unique_ptr<RenderBackend> CreateGlBackend(void* (*loader)(const char* name), std::string& error);

}  // namespace kp
