#include "platform/render/GlFunctions.h"

namespace kp::gl {

#define KP_GL_DEFINE(type, name) type name = nullptr;
KP_GL_FUNCTIONS(KP_GL_DEFINE)
#undef KP_GL_DEFINE

bool Load(void* (*loader)(const char* name), std::string& missing) {
  if (!loader) {
    missing = "(no loader)";
    return false;
  }
#define KP_GL_LOAD(type, name)                               \
  name = reinterpret_cast<type>(loader(#name));              \
  if (!name) {                                               \
    missing = #name;                                         \
    return false;                                            \
  }
  KP_GL_FUNCTIONS(KP_GL_LOAD)
#undef KP_GL_LOAD
  return true;
}

}  // namespace kp::gl
