/*
 * Gives the GL backend its OpenGL entry points as function pointers in kp::gl, all generated from
 * two macro lists, so that declaration, definition and loading cannot drift apart. The pointers
 * carry the plain GL names, which lets calls read like ordinary GL and lets the same token serve
 * as the lookup string. Load has to return true before the required pointers may be called; the
 * optional ones can still be null after that. The pointers are shared by the whole program, so
 * another Load replaces them for all callers.
 */
#pragma once

// OpenGL 3.3 core entry points, loaded at run time. Internal to the GL backend:
// include it only from .cpp files of render/.

#include <GL/glcorearb.h>

#include <string>

// Each row hands a pointer type and a name to whatever macro is passed as X. For example, the
// glEnable row becomes `extern PFNGLENABLEPROC glEnable;` in this header, `PFNGLENABLEPROC
// glEnable = nullptr;` in the .cpp, and a `loader("glEnable")` lookup in Load, so one new row is
// enough to add a function. A row here is mandatory: if its lookup gives null, Load fails, which
// is why anything beyond 3.3 core belongs in the optional list. Type and name must match, because
// the reinterpret_cast in Load accepts a wrong pairing silently. Row order decides which missing
// name is reported first.
#define KP_GL_FUNCTIONS(X)                                            \
  X(PFNGLGETSTRINGPROC, glGetString)                                  \
  X(PFNGLGETERRORPROC, glGetError)                                    \
  X(PFNGLGETINTEGERVPROC, glGetIntegerv)                              \
  X(PFNGLGETSTRINGIPROC, glGetStringi)                                \
  X(PFNGLENABLEPROC, glEnable)                                        \
  X(PFNGLDISABLEPROC, glDisable)                                      \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                  \
  X(PFNGLDEPTHMASKPROC, glDepthMask)                                  \
  X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                  \
  X(PFNGLCULLFACEPROC, glCullFace)                                    \
  X(PFNGLFRONTFACEPROC, glFrontFace)                                  \
  X(PFNGLVIEWPORTPROC, glViewport)                                    \
  X(PFNGLSCISSORPROC, glScissor)                                      \
  X(PFNGLCLEARCOLORPROC, glClearColor)                                \
  X(PFNGLCLEARDEPTHPROC, glClearDepth)                                \
  X(PFNGLDEPTHRANGEPROC, glDepthRange)                                \
  X(PFNGLCLEARPROC, glClear)                                          \
  X(PFNGLCREATESHADERPROC, glCreateShader)                            \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                            \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                          \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                              \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                    \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                            \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                          \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                            \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                              \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                            \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                  \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                          \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                  \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                  \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                                  \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                                  \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                    \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                      \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                      \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                          \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)              \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)      \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)    \
  X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)              \
  X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                        \
  X(PFNGLDRAWELEMENTSPROC, glDrawElements)                            \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)          \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced)                                \
  X(PFNGLGENTEXTURESPROC, glGenTextures)                              \
  X(PFNGLBINDTEXTUREPROC, glBindTexture)                              \
  X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                \
  X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                          \
  X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                          \
  X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                        \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                          \
  X(PFNGLPIXELSTOREIPROC, glPixelStorei)                              \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                      \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                      \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)            \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)      \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)        \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                    \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                    \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)              \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)              \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                      \
  X(PFNGLREADPIXELSPROC, glReadPixels)                                \
  X(PFNGLFINISHPROC, glFinish)

// Newer entry points used when the context has them (null otherwise).
#define KP_GL_OPTIONAL_FUNCTIONS(X) X(PFNGLCLIPCONTROLPROC, glClipControl)

namespace kp::gl {

// The `extern` makes this a declaration only, so several .cpp files can include the header and
// share one pointer per function. Without it each of them would define its own copy and linking
// would fail on duplicates. The single definition comes from KP_GL_DEFINE, expanded over the same
// lists.
#define KP_GL_DECLARE(type, name) extern type name;
// Expanding inside the namespace gives names such as kp::gl::glClear, distinct from any global
// symbol a system GL library exports. Test glClipControl for null before calling it, since Load
// succeeds without it.
KP_GL_FUNCTIONS(KP_GL_DECLARE)
KP_GL_OPTIONAL_FUNCTIONS(KP_GL_DECLARE)
#undef KP_GL_DECLARE

// Loads every function through `loader`; false with the first missing name.
bool Load(void* (*loader)(const char* name), std::string& missing);

// Whether the current context has the extension (`GL_ARB_...`).
bool HasExtension(const char* name);

}  // namespace kp::gl
