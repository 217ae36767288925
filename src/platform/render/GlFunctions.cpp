/*
 * Holds the storage behind the OpenGL function pointers, fills it by name through a
 * caller-supplied loader, and answers extension queries through two of those pointers, so
 * HasExtension needs a successful Load and a current context first.
 */
#include "platform/render/GlFunctions.h"

#include <cstring>

namespace kp::gl {

#define KP_GL_DEFINE(type, name) type name = nullptr;
KP_GL_FUNCTIONS(KP_GL_DEFINE)
KP_GL_OPTIONAL_FUNCTIONS(KP_GL_DEFINE)
#undef KP_GL_DEFINE

bool Load(void* (*loader)(const char* name), std::string& missing) {
  if (!loader) {
    missing = "(no loader)";
    return false;
  }
// The return leaves Load itself at the first null, so pointers earlier in the list keep their new
// values and later ones are not touched.
#define KP_GL_LOAD(type, name)                               \
  name = reinterpret_cast<type>(loader(#name));              \
  if (!name) {                                               \
    missing = #name;                                         \
    return false;                                            \
  }
  KP_GL_FUNCTIONS(KP_GL_LOAD)
#undef KP_GL_LOAD
#define KP_GL_LOAD_OPTIONAL(type, name) name = reinterpret_cast<type>(loader(#name));
  KP_GL_OPTIONAL_FUNCTIONS(KP_GL_LOAD_OPTIONAL)
#undef KP_GL_LOAD_OPTIONAL
  return true;
}

bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strcmp(e, name) == 0) return true;
  }
  return false;
}

}  // namespace kp::gl
