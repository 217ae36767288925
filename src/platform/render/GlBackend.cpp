/*
 * Draws frames with OpenGL into an off-screen frame buffer, which Present copies to the window.
 * BeginFrame must come before the cameras, since it makes the buffer they draw into. A camera pass
 * draws opaque meshes, opaque dynamic geometry, the sky, transparent items and debug lines, in
 * that order, with shader programs built on demand from feature bits. Meshes and textures carry
 * their own GPU objects, refilled when the asset's version changes; dying ones queue their names
 * for the backend to delete. currentProgram_ and boundTexture_ mirror GL state to skip repeated
 * binds.
 */
#include "platform/render/GlBackend.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/DrawList.h"
#include "platform/render/GlFunctions.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderStats.h"
#include "platform/render/RenderView.h"
#include "platform/render/SkyOcclusion.h"
#include "platform/render/Texture.h"
#include "platform/render/UiDrawList.h"

namespace kp {

using namespace gl;

namespace {

// Starts at 1, so the owner value 0 of a fresh GPU object matches no backend.
std::atomic<uint64_t> gNextBackendId{1};

// Device names handed back by assets that die; deleted by the backend at the
// next frame. Outlives the backend when assets do: then nothing is deleted
// (the context went with the backend).
struct GlGarbage {
  // Cleared by the backend's destructor. Assets that die later then queue nothing, as nobody would
  // empty the lists.
  bool alive = true;
  std::vector<GLuint> buffers;
  std::vector<GLuint> arrays;
  std::vector<GLuint> textures;
};

// The device side of one mesh, owned by the mesh itself. The shared pointer to the garbage keeps
// the lists valid even when the mesh outlives the backend; the destructor makes no GL call and
// leaves the deleting to CollectGarbage.
class GlMeshGpu final : public GpuResource {
 public:
  explicit GlMeshGpu(std::shared_ptr<GlGarbage> g) : garbage(std::move(g)) {}
  ~GlMeshGpu() override {
    if (!garbage->alive) return;
    garbage->arrays.push_back(vao);
    garbage->buffers.push_back(vbo);
    garbage->buffers.push_back(ibo);
  }
  std::shared_ptr<GlGarbage> garbage;
  // Id of the backend that made the names. Another backend sees a different id and builds its own
  // object instead of using names that mean nothing to it.
  uint64_t owner = 0;
  uint64_t version = 0;
  GLuint vao = 0, vbo = 0, ibo = 0;
};

class GlTextureGpu final : public GpuResource {
 public:
  explicit GlTextureGpu(std::shared_ptr<GlGarbage> g) : garbage(std::move(g)) {}
  ~GlTextureGpu() override {
    if (garbage->alive) garbage->textures.push_back(name);
  }
  std::shared_ptr<GlGarbage> garbage;
  uint64_t owner = 0;
  uint64_t version = 0;
  int width = 0, height = 0;
  // Filter and wrap are remembered apart from the version, so changing a mode costs a parameter
  // call and not a new upload of the pixels.
  int filter = -1;  // FilterMode applied, -1 none yet
  int wrap = -1;
  GLuint name = 0;
};

struct MeshVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};
// The attribute pointers use hard-coded byte offsets, so a change of layout must stop the build:
// 12 + 12 + 8 + 4 = 36 here, and 12 + 8 + 4 = 24 for the dynamic vertex.
static_assert(sizeof(MeshVertex) == 36);
static_assert(sizeof(DynamicVertex) == 24);

// One corner of a canvas quad. The clip rectangle is repeated in all four corners, so quads with
// different rectangles can share a draw call.
struct UiVertex {
  float position[3];
  float uv[2];
  uint8_t color[4];
  float clip[4];
};
static_assert(sizeof(UiVertex) == 40);

enum class Family : uint8_t { Mesh, Dynamic, Ui, Sky, Line };

// Shader features, one bit each. A set of bits is half of a program's key and decides which names
// are defined in its source, so every new combination in use compiles another program.
enum Bits : uint32_t {
  kTexture = 1u << 0,
  kGrayscale = 1u << 1,
  kIce = 1u << 2,
  kAmount = 1u << 3,
  kCutout = 1u << 4,
  kOpaque = 1u << 5,
  kFog = 1u << 6,
  kUnlit = 1u << 7,
  kWater = 1u << 8,
  kDisc = 1u << 9,
  kAdditive = 1u << 10,
  kFogLinear = 1u << 11,
  kFogExp2 = 1u << 12,
  kFast = 1u << 13,
  kClip = 1u << 14,
};

// Entry b names bit b: bit 6, kFog, defines FOG. The two lists must keep the same order and
// length.
constexpr const char* kBitNames[] = {"TEXTURE", "GRAYSCALE", "ICE",   "AMOUNT", "CUTOUT",  "OPAQUE",
                                     "FOG",     "UNLIT",     "WATER", "DISC",   "ADDITIVE", "FOG_LINEAR", "FOG_EXP2", "FAST", "CLIP"};

// A linked program with its uniform locations and a note of what was last uploaded to it. GL keeps
// uniform values per program, so passSerial, material and materialVersion tell whether they are
// still current. An id of 0 marks a build that failed.
struct Program {
  GLuint id = 0;
  uint64_t passSerial = 0;  // last pass whose uniforms it holds
  const Material* material = nullptr;
  uint64_t materialVersion = 0;
  GLint uViewProj = -1, uCameraPos = -1, uTime = -1, uLightDir = -1, uLightColor = -1, uAmbientSky = -1,
        uAmbientGround = -1, uFogColor = -1, uFogParams = -1, uMvp = -1, uInvViewProj = -1, uTexture = -1;
  GLint color = -1, mainTex = -1, grayscale = -1, dissolve = -1, amount = -1, cutoff = -1, iceColor = -1,
        edgeColor = -1, emission = -1, deepColor = -1, waveScale = -1, waveSpeed = -1, topColor = -1,
        horizonColor = -1, bottomColor = -1, exponent = -1;
};

// Returns 0 on failure, with the driver's log in error and the shader object already deleted. On
// success the caller owns the shader.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A location of -1 means the program has no such uniform, which is normal: each variant uses a
// part of the full list, and the setters skip the rest.
void SetColorUniform(GLint location, Color c) {
  if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}
void SetFloatUniform(GLint location, float v) {
  if (location >= 0) glUniform1f(location, v);
}

// Which of the known shaders a material names; warns once per unknown name.
enum class ShaderKind { Standard, Unlit, Particles, Water, Sky };
// Compares whole names, case included. The warned set is static, so a name is reported once per
// process and not once per backend or material.
ShaderKind KindOf(const Material& m) {
  const std::string& s = m.shader;
  if (s == "Standard") return ShaderKind::Standard;
  if (s == "Unlit") return ShaderKind::Unlit;
  if (s == "Particles") return ShaderKind::Particles;
  if (s == "Water") return ShaderKind::Water;
  if (s == "Skybox/Gradient") return ShaderKind::Sky;
  static std::set<std::string> warned;
  if (warned.insert(s).second)
    LogWarning("Material '{}' names the unknown shader '{}'; drawing it as Standard", m.name, s);
  return ShaderKind::Standard;
}

class GlBackend final : public RenderBackend {
 public:
  GlBackend() : id_(gNextBackendId++), garbage_(std::make_shared<GlGarbage>()) {}

  ~GlBackend() override {
    // Names queued so far are deleted while the backend still owns its lists; after that alive
    // turns false and later asset deaths are ignored.
    CollectGarbage();
    garbage_->alive = false;
    // Failed programs are in the map with id 0, and buffers are 0 when Initialize stopped early;
    // GL ignores the name 0 in these delete calls, so a half-built backend can be destroyed the
    // same way.
    for (auto& [key, p] : programs_) glDeleteProgram(p.id);
    DeleteFrame(frame_);
    DeleteFrame(target_);
    GLuint arrays[] = {dynamicVao_, uiVao_, skyVao_};
    glDeleteVertexArrays(3, arrays);
    GLuint buffers[] = {dynamicVbo_, dynamicIbo_, uiVbo_, uiIbo_, instanceVbo_, skyVbo_};
    glDeleteBuffers(6, buffers);
  }

  bool Initialize(std::string& error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    LogInfo("OpenGL {} on {}", version ? version : "?", renderer ? renderer : "?");
    int major = 0, minor = 0;
    // Reads the leading numbers of the version text: "4.6.0" gives 4 and 6. Without a readable
    // version both stay 0 and the extension alone decides about clip control.
    if (version) std::sscanf(version, "%d.%d", &major, &minor);
    topDownFrame_ = glClipControl && (major > 4 || (major == 4 && minor >= 5) || gl::HasExtension("GL_ARB_clip_control"));
    // Every family must build before the first frame, so a broken driver shows here.
    for (Family f : {Family::Mesh, Family::Dynamic, Family::Ui, Family::Sky, Family::Line}) {
      // Passing the error pointer makes a failed build return its text to the caller instead of
      // logging it. Other feature combinations are compiled at their first use.
      if (!GetProgram(f, f == Family::Mesh ? static_cast<uint32_t>(kOpaque) : 0u, &error)) return false;
    }
    glGenVertexArrays(1, &dynamicVao_);
    glGenBuffers(1, &dynamicVbo_);
    glGenBuffers(1, &dynamicIbo_);
    // The vertex array records the element buffer bound while it is bound, and each attribute
    // pointer records the array buffer current at that call. Both buffers must therefore be bound
    // before the pointers are set.
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo_);
    // Attribute numbers are shared by the vertex layouts: 0 position, 2 texture coordinate, 3
    // colour. Number 1, the normal in mesh vertices, is left out here.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(3);
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0. Offset 20 is three position
    // floats and two uv floats.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DynamicVertex), reinterpret_cast<void*>(20));

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(20));
    glEnableVertexAttribArray(5);
    // The clip rectangle starts at byte 24, after 12 bytes of position, 8 of uv and 4 of colour.
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(24));

    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 1, GL_FLOAT, GL_FALSE, sizeof(float), reinterpret_cast<void*>(0));
    // The divisor makes the float advance per instance, so the six vertices of a sky cell all see
    // the same cell index.
    glVertexAttribDivisor(0, 1);

    glGenBuffers(1, &instanceVbo_);
    // Unbinds the sky's vertex array, so that a later element buffer bind can't change what it
    // records.
    glBindVertexArray(0);

    // Clockwise triangles are front faces. SetCull later switches culling on and off, but which
    // side is culled is fixed here.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    // A backend made earlier on this context may have left the origin turned.
    if (topDownFrame_) glClipControl(clipOrigin_, GL_NEGATIVE_ONE_TO_ONE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Catches an error from any of the calls above and turns it into a failed start.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
      error = "GL error " + std::to_string(e) + " while setting up";
      return false;
    }
    return true;
  }

  // --- RenderBackend. ---

  void BeginFrame(int width, int height, bool clear) override {
    CollectGarbage();
    // A new size rebuilds the buffer and loses its contents, so with clear false the old picture
    // survives only while the size stays the same.
    EnsureFramebuffer(frame_, width, height);
    BindForDrawing(frame_);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    if (!clear) return;
    // glClear obeys the depth mask and the scissor, and earlier draws may have left the mask off.
    // Both must be reset before the clear.
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    // The depth bit is present only when the slices have run out. A frame with one full-size
    // clearing camera takes two slices, one here and one in DrawCamera, so a real depth clear
    // comes every 16 frames.
    glClear(GL_COLOR_BUFFER_BIT | NextDepthLayer(frame_));
  }

  void DrawCamera(const CameraPass& pass, const FrameEnvironment& env, Texture* target, RenderStats& stats) override {
    CollectGarbage();
    Framebuffer* fb = &frame_;
    if (target) {
      // All texture targets share one frame buffer, rebuilt when the size differs from the last
      // target's. Alternating between 256x256 and 512x512 targets rebuilds it at each switch.
      EnsureFramebuffer(target_, target->width(), target->height());
      fb = &target_;
    }
    BindForDrawing(*fb);
    const int vx = static_cast<int>(std::lround(pass.viewport.x));
    // A viewport that rounds to nothing still gets one pixel, so the later steps can count on a
    // positive size.
    const int vw = std::max(1, static_cast<int>(std::lround(pass.viewport.width)));
    const int vh = std::max(1, static_cast<int>(std::lround(pass.viewport.height)));
    // The viewport counts from the bottom edge. In a top-down frame 720 high, a lower half with y
    // 0 and height 360 begins at row 720 - 0 - 360 = 360.
    const int vy = WindowY(*fb, static_cast<int>(std::lround(pass.viewport.y)), vh);
    glViewport(vx, vy, vw, vh);
    // A scissored clear is drawn pixel by pixel; a whole-target one is nearly free.
    const bool whole = vx <= 0 && vy <= 0 && vx + vw >= fb->width && vy + vh >= fb->height;
    if (whole) {
      glDisable(GL_SCISSOR_TEST);
    } else {
      glScissor(vx, vy, vw, vh);
      glEnable(GL_SCISSOR_TEST);
    }
    // Needed for the depth clear below, which a mask left off by transparent draws would suppress.
    glDepthMask(GL_TRUE);
    GLbitfield clear = 0;
    if (pass.clear == CameraClearFlags::Skybox || pass.clear == CameraClearFlags::SolidColor) {
      const Color bg = pass.background;
      // Targets keep their alpha, so a snapshot can be laid over anything.
      glClearColor(bg.r, bg.g, bg.b, target ? bg.a : 1.0f);
      clear |= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    } else if (pass.clear == CameraClearFlags::Depth) {
      clear |= GL_DEPTH_BUFFER_BIT;
    }
    // The sky writes every pixel the opaque pass leaves, so clearing the
    // colour first would be wasted work per pixel.
    if (pass.clear == CameraClearFlags::Skybox && pass.sky && GetProgram(Family::Sky, 0)) clear &= ~GL_COLOR_BUFFER_BIT;
    // Only a full-size clear can move to the next slice, as the slice counts for the whole buffer.
    // A camera covering a part clears its scissored depth to 1 for real and stays in the current
    // slice, so the depth around it still compares correctly.
    if ((clear & GL_DEPTH_BUFFER_BIT) && whole) clear = (clear & ~GL_DEPTH_BUFFER_BIT) | NextDepthLayer(*fb);
    if (clear) glClear(clear);
    // Set for every pass, since the depth range is one global setting while the frame and the
    // target each have their own slice.
    UseDepthLayer(*fb);

    // A new serial makes each program upload camera, light and fog again at its first use in this
    // pass.
    ++passSerial_;
    // Must be set before MeshBits runs below, because FogBits reads env_. Both pointers refer to
    // the caller's data and count only for this pass.
    env_ = &env;
    view_ = pass.view;
    const DrawList& draws = *pass.draws;

    // Instance matrices for every mesh draw, in drawing order.
    std::vector<uint32_t> opaque, transparent;
    // Splits by blend mode, keeping positions in draws.meshes rather than copies. Cutout counts as
    // opaque: it writes depth and needs no sorting against what lies behind.
    for (uint32_t i = 0; i < draws.meshes.size(); ++i) {
      const BlendMode b = draws.meshes[i].material->blend;
      (b == BlendMode::Opaque || b == BlendMode::Cutout ? opaque : transparent).push_back(i);
    }
    // Worked out once per mesh and indexed like draws.meshes, since sorting, drawing and the sky
    // test all need the bits.
    std::vector<uint32_t> meshBits(draws.meshes.size());
    for (uint32_t i = 0; i < draws.meshes.size(); ++i) meshBits[i] = MeshBits(*draws.meshes[i].material);
    // Equal shader, material, mesh and sub-mesh end up side by side, ready for instancing. Depth
    // comes last in the key, so the first member of each run is also its nearest, which the
    // batches rely on.
    std::sort(opaque.begin(), opaque.end(), [&](uint32_t a, uint32_t b) {
      const MeshDraw &x = draws.meshes[a], &y = draws.meshes[b];
      return std::tie(meshBits[a], x.material, x.mesh, x.subMesh, x.depth) <
             std::tie(meshBits[b], y.material, y.mesh, y.subMesh, y.depth);
    });

    // Uploads the geometry of all dynamic batches at once; the opaque and the transparent step
    // below both draw ranges of it.
    UploadDynamic(draws);

    // Opaque meshes, instanced by (material, mesh, sub-mesh). The batches go
    // nearest first, each by the centre of its nearest member (a big ground,
    // whose centre lies far off, after the props standing on it), so that the
    // depth test spares the pixels they hide: a software rasterizer pays for
    // every shaded pixel.
    struct Batch {
      size_t start, count;
      float nearest;
    };
    // Cuts the sorted list wherever material, mesh or sub-mesh changes: A A B gives the batches
    // (start 0, count 2) and (start 2, count 1).
    std::vector<Batch> batches;
    for (size_t start = 0; start < opaque.size();) {
      size_t end = start + 1;
      const MeshDraw& first = draws.meshes[opaque[start]];
      while (end < opaque.size()) {
        const MeshDraw& d = draws.meshes[opaque[end]];
        if (d.material != first.material || d.mesh != first.mesh || d.subMesh != first.subMesh) break;
        ++end;
      }
      batches.push_back({start, end - start, first.depth});
      start = end;
    }
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
    // The instance list rewritten in batch order. Batch members stay next to each other, as an
    // instanced draw reads its matrices from one unbroken range.
    std::vector<uint32_t> ordered;
    ordered.reserve(opaque.size());
    for (const Batch& b : batches)
      ordered.insert(ordered.end(), opaque.begin() + static_cast<std::ptrdiff_t>(b.start),
                     opaque.begin() + static_cast<std::ptrdiff_t>(b.start + b.count));
    SetBlend(BlendMode::Opaque);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    UploadInstances(draws, ordered);
    // The running sum at is the batch's first instance in the uploaded matrices: counts of 3 and 2
    // start at 0 and 3. Any member can stand for the batch, so the first one supplies mesh,
    // material and bits.
    for (size_t i = 0, at = 0; i < batches.size(); ++i) {
      const uint32_t index = ordered[at];
      DrawMeshes(draws.meshes[index], meshBits[index], at, static_cast<GLsizei>(batches[i].count), stats);
      stats.meshesDrawn += static_cast<int>(batches[i].count);
      at += batches[i].count;
    }
    // Drawn before the sky, since the sky leaves no depth behind and would otherwise be painted
    // over their pixels' background too late to be hidden by them.
    for (const DynamicDraw& d : draws.dynamics) {
      if (d.material->blend == BlendMode::Opaque || d.material->blend == BlendMode::Cutout) DrawDynamic(d, stats);
    }
    // No flush here to start the rasterizer early: it sped up a lone benchmark
    // frame on llvmpipe but made the game's frames about twice as slow.

    if (pass.clear == CameraClearFlags::Skybox && pass.sky) {
      // The sky leaves out the cells of its grid that big convex opaque meshes hide.
      SkyOcclusion occlusion(glsl::kSkyColumns, glsl::kSkyRows, static_cast<float>(vw), static_cast<float>(vh));
      // AddCover marks where a mesh may have drawn, so those cells get a depth test; AddOccluder
      // marks what it surely hides. The first must take in every mesh, while the second may leave
      // some out at the cost of more sky drawn.
      for (uint32_t i : ordered) {
        const MeshDraw& d = draws.meshes[i];
        // Waves move the vertices off the mesh's box.
        if (meshBits[i] & kWater) occlusion.CoverAll();
        else occlusion.AddCover(TransformBounds(d.model, d.mesh->bounds), *pass.view);
        // A mesh may hide sky only if it fills its outline. Cutout materials, an _Amount above
        // zero and meshes with several sub-meshes are passed over, and so is a mesh whose program
        // failed, since it drew nothing and would leave a hole.
        if (d.material->blend != BlendMode::Opaque || (meshBits[i] & kAmount) || d.mesh->subMeshCount() != 1 ||
            !GetProgram(Family::Mesh, meshBits[i]))
          continue;
        occlusion.AddOccluder(*d.mesh, d.model, *pass.view, d.material->doubleSided);
      }
      // No bounds are kept for dynamic batches, so a single opaque one puts every cell under the
      // depth test.
      for (const DynamicDraw& d : draws.dynamics)
        if (d.material->blend == BlendMode::Opaque || d.material->blend == BlendMode::Cutout) occlusion.CoverAll();
      DrawSky(*pass.sky, occlusion.OpenCells(), occlusion.CoveredCells(), stats);
    }

    // Transparent things: by sorting order, 3D far to near before canvases,
    // canvases in submission order.
    struct Item {
      int order;
      int kind;  // 0 3D, 1 canvas
      float depth;
      uint32_t seq;
      int type;  // 0 mesh, 1 dynamic, 2 canvas
      uint32_t index;
    };
    // Meshes, dynamic batches and canvases go into one list so that they can be sorted against
    // each other; type and index lead back to the source.
    std::vector<Item> items;
    uint32_t seq = 0;
    for (uint32_t i : transparent) {
      const MeshDraw& d = draws.meshes[i];
      items.push_back({d.sortingOrder, 0, d.depth, seq++, 0, i});
    }
    for (uint32_t i = 0; i < draws.dynamics.size(); ++i) {
      const DynamicDraw& d = draws.dynamics[i];
      if (d.material->blend == BlendMode::Opaque || d.material->blend == BlendMode::Cutout) continue;
      items.push_back({d.sortingOrder, 0, d.depth, seq++, 1, i});
    }
    for (uint32_t i = 0; i < pass.canvases.size(); ++i)
      items.push_back({pass.canvases[i]->sortingOrder, 1, 0, seq++, 2, i});
    // With equal sorting orders, items at depths 10 and 4 are drawn 10 first, then the canvases.
    // Order wins over depth: order 1 at depth 50 comes after order 0 at depth 2. The sequence
    // number settles ties by submission.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.kind != b.kind) return a.kind < b.kind;
      if (a.kind == 0 && a.depth != b.depth) return a.depth > b.depth;
      return a.seq < b.seq;
    });
    // Lists the transparent meshes in the sorted order, so the n-th mesh met in the loop below
    // finds its matrix at instance n.
    std::vector<uint32_t> transparentOrder;
    for (const Item& it : items)
      if (it.type == 0) transparentOrder.push_back(it.index);
    // Replaces the opaque matrices in the same buffer, which is possible because their draws have
    // been issued by now.
    UploadInstances(draws, transparentOrder);
    size_t instance = 0;
    for (const Item& it : items) {
      if (it.type == 0) {
        const MeshDraw& d = draws.meshes[it.index];
        // One instance per call, even for equal meshes, since merging could carry a mesh past an
        // item sorted between the two.
        DrawMeshes(d, meshBits[it.index], instance++, 1, stats);
        ++stats.meshesDrawn;
      } else if (it.type == 1) {
        DrawDynamic(draws.dynamics[it.index], stats);
      } else {
        const UiCanvasDraw& canvas = *pass.canvases[it.index];
        // The canvas lies in the world, so its corners go through canvasToWorld first and then
        // through the camera, and the scene's depth can hide it.
        DrawCanvas(canvas, pass.view->viewProjection * canvas.canvasToWorld, true, stats);
      }
    }

    // Has to come last: DrawLines refills the dynamic vertex buffer, and the batches uploaded for
    // this pass can't be drawn afterwards.
    if (pass.debugLines && !pass.debugLines->empty()) DrawLines(*pass.debugLines, stats);

    glDisable(GL_SCISSOR_TEST);
    if (target) {
      // Copies the picture back into the texture's own pixels, four bytes each: 256x256 takes
      // 262144 bytes. Rows come bottom first, because targets are not drawn top down. The read
      // makes the CPU wait for the drawing to finish.
      std::vector<uint8_t>& px = target->MutablePixels();
      px.resize(static_cast<size_t>(target->width()) * target->height() * 4);
      glReadPixels(0, 0, target->width(), target->height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      // The next step may draw to the frame without binding it, and the clip origin has to go back
      // with it.
      BindForDrawing(frame_);
    }
    ++stats.cameras;
  }

  void DrawOverlay(const std::vector<const UiCanvasDraw*>& canvases, RenderStats& stats) override {
    if (canvases.empty()) return;
    BindForDrawing(frame_);
    glViewport(0, 0, frame_.width, frame_.height);
    glDisable(GL_SCISSOR_TEST);
    // One unit is one pixel of the frame, so overlay canvases give their corners in frame pixels.
    // They are drawn without depth test in list order, later ones on top.
    const Mat4 pixels = Mat4::Ortho(0, static_cast<float>(frame_.width), 0, static_cast<float>(frame_.height), -1, 1);
    for (const UiCanvasDraw* c : canvases) DrawCanvas(*c, pixels, false, stats);
  }

  void EndFrame() override {
    glBindVertexArray(0);
    // The check covers all GL calls since the previous one. The flag stays set for the backend's
    // life, so a repeating error doesn't fill the log.
    if (GLenum e = glGetError(); e != GL_NO_ERROR && !errorLogged_) {
      errorLogged_ = true;
      LogWarning("OpenGL reported error 0x{:x} while drawing a frame (logged once)", static_cast<unsigned>(e));
    }
  }

  bool ReadFrame(Texture& out) override {
    // False until a first BeginFrame has made the frame buffer.
    if (!frame_.fbo) return false;
    out.Resize(frame_.width, frame_.height);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
    glReadPixels(0, 0, frame_.width, frame_.height, GL_RGBA, GL_UNSIGNED_BYTE, out.MutablePixels().data());
    // The first row read from a top-down frame is the picture's top; flipping gives the same
    // bottom-first rows as a frame drawn the usual way.
    if (topDownFrame_) out.FlipRows();
    return true;
  }

  void Present(int drawableWidth, int drawableHeight) override {
    if (!frame_.fbo || drawableWidth < 1 || drawableHeight < 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    // Fit the frame inside the window keeping its shape.
    const float scale = std::min(static_cast<float>(drawableWidth) / frame_.width,
                                 static_cast<float>(drawableHeight) / frame_.height);
    // The smaller ratio fits both sides. A 1280x720 frame in a 1920x1200 window scales by min(1.5,
    // 1.67) = 1.5 to 1920x1080 and sits at y 60, with black bars above and below.
    const int w = static_cast<int>(frame_.width * scale), h = static_cast<int>(frame_.height * scale);
    const int x = (drawableWidth - w) / 2, y = (drawableHeight - h) / 2;
    if (w < drawableWidth || h < drawableHeight) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    // A top-down frame is turned the right way up here, which to the driver is
    // a straight copy when the sizes match.
    const int top = topDownFrame_ ? frame_.height : 0, bottom = frame_.height - top;
    // For a top-down frame the source rows run from height to 0, and a blit with swapped edges
    // mirrors the picture. At scale 1 pixels map one to one, so filtering is left out.
    glBlitFramebuffer(0, top, frame_.width, bottom, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      scale == 1.0f ? GL_NEAREST : GL_LINEAR);
    // GL_FRAMEBUFFER sets both the read and the draw binding, which were split above.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.fbo);
  }

  void Finish() override { glFinish(); }

 private:
  // An off-screen target: a colour texture with a depth buffer of the same size. Assigning {}
  // resets depthLayer to -1, so a rebuilt buffer gets a real clear before its slices are used.
  struct Framebuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
    // Which slice of depth values the frame's draws use; -1 until cleared.
    int depthLayer = -1;
  };

  // Clearing a whole depth buffer costs the software rasterizer a pass over
  // its memory every frame. Instead each clear moves the draws to a nearer
  // slice of depth values, [2^-(k+1), 2^-k]: whatever earlier slices left
  // is farther than anything drawn now, as if cleared. Every slice is one
  // binade of floats, so depth keeps the same steps in each; after the last
  // slice a real clear starts over. Returns the clear bit when one is due.
  static constexpr int kDepthLayers = 32;

  // Changes the slice as it runs, so call it once per clear and pass the returned bit on to
  // glClear. Slice 0 covers 0.5 to 1, slice 1 covers 0.25 to 0.5, and after slice 31 the next call
  // starts over at 0 with the clear bit.
  static GLbitfield NextDepthLayer(Framebuffer& f) {
    if (f.depthLayer >= 0 && f.depthLayer + 1 < kDepthLayers) {
      ++f.depthLayer;
      return 0;
    }
    f.depthLayer = 0;
    return GL_DEPTH_BUFFER_BIT;
  }

  // Only the frame is drawn top down; render targets are read as textures.
  bool TopDown(const Framebuffer& f) const { return topDownFrame_ && &f == &frame_; }

  // Binds a buffer together with its row direction. Switching between frame and target flips the
  // clip origin, and clipOrigin_ remembers the last one so that glClipControl runs only on a
  // change.
  void BindForDrawing(const Framebuffer& f) {
    glBindFramebuffer(GL_FRAMEBUFFER, f.fbo);
    const GLenum origin = TopDown(f) ? GL_UPPER_LEFT : GL_LOWER_LEFT;
    if (topDownFrame_ && origin != clipOrigin_) glClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
    clipOrigin_ = origin;
  }

  // The window-space row of a rectangle given from f's bottom edge.
  int WindowY(const Framebuffer& f, int y, int height) const { return TopDown(f) ? f.height - y - height : y; }

  static void UseDepthLayer(const Framebuffer& f) {
    // A buffer not yet cleared as a whole has layer -1 and draws in slice 0. Layer 3 maps to the
    // range from 2^-4 = 0.0625 to 2^-3 = 0.125.
    const int k = std::max(0, f.depthLayer);
    glDepthRange(std::ldexp(1.0, -(k + 1)), std::ldexp(1.0, -k));
  }

  void DeleteFrame(Framebuffer& f) {
    if (f.fbo) glDeleteFramebuffers(1, &f.fbo);
    if (f.color) glDeleteTextures(1, &f.color);
    if (f.depth) glDeleteRenderbuffers(1, &f.depth);
    f = {};
  }

  void EnsureFramebuffer(Framebuffer& f, int width, int height) {
    if (f.fbo && f.width == width && f.height == height) return;
    // The size of existing storage isn't changed in place; everything is deleted and made anew, so
    // contents and depth slice are lost.
    DeleteFrame(f);
    f.width = width;
    f.height = height;
    glGenFramebuffers(1, &f.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, f.fbo);
    glGenTextures(1, &f.color);
    glBindTexture(GL_TEXTURE_2D, f.color);
    // The new texture was bound directly, so the record must follow. It also overwrites the name
    // of the deleted colour texture, which GL may hand out again.
    boundTexture_ = f.color;
    // The frame takes the window's byte order (an unsized format lets the
    // driver match the given one), so that showing it needs no conversion.
    if (TopDown(f))
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, f.color, 0);
    glGenRenderbuffers(1, &f.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, f.depth);
    // Float depth without stencil (nothing uses one): the software rasterizer
    // tests and writes it without masking out stencil bits. Each slice of
    // depth values (NextDepthLayer) has the even steps of 23-bit depth.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f.depth);
    // Logged without stopping, so the rest of the program keeps running.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      LogError("The {}x{} frame buffer is incomplete; frames will be empty", width, height);
  }

  // Runs at the start of a frame and of each camera pass, between draws, so no name is deleted in
  // the middle of a sequence that uses it.
  void CollectGarbage() {
    GlGarbage& g = *garbage_;
    if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
    if (!g.arrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.arrays.size()), g.arrays.data());
    if (!g.textures.empty()) {
      glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
      // Deleting a bound texture unbinds it, and GL may reuse its name. Forgetting the binding
      // makes the next BindTexture bind for certain.
      boundTexture_ = 0;
    }
    g.buffers.clear();
    g.arrays.clear();
    g.textures.clear();
  }

  // --- Programs. ---

  Program* GetProgram(Family family, uint32_t bits, std::string* error = nullptr) {
    // Family in the upper half, feature bits in the lower: Ui, which is 2, with kTexture gives
    // 0x200000001.
    const uint64_t key = (static_cast<uint64_t>(family) << 32) | bits;
    auto it = programs_.find(key);
    // Failures are stored as well, with id 0, so a broken variant is compiled and logged once and
    // then returns null at once on every draw.
    if (it != programs_.end()) return it->second.id ? &it->second : nullptr;
    const char* vs = nullptr;
    const char* fs = nullptr;
    switch (family) {
      case Family::Mesh: vs = glsl::kMeshVertex; fs = glsl::kMeshFragment; break;
      case Family::Dynamic: vs = glsl::kDynamicVertex; fs = glsl::kDynamicFragment; break;
      case Family::Ui: vs = glsl::kUiVertex; fs = glsl::kUiFragment; break;
      case Family::Sky: vs = glsl::kSkyVertex; fs = glsl::kSkyFragment; break;
      case Family::Line: vs = glsl::kLineVertex; fs = glsl::kLineFragment; break;
    }
    // The version line must be first in GLSL, so the defines follow it and the shader body comes
    // last. kTexture | kFog adds the lines for TEXTURE and FOG.
    std::string header = "#version 330 core\n";
    if (family == Family::Sky)
      header += "#define SKY_COLUMNS " + std::to_string(glsl::kSkyColumns) + "\n#define SKY_ROWS " +
                std::to_string(glsl::kSkyRows) + "\n";
    for (size_t b = 0; b < std::size(kBitNames); ++b)
      if (bits & (1u << b)) header += std::string("#define ") + kBitNames[b] + "\n";
    std::string why;
    Program p;
    GLuint v = Compile(GL_VERTEX_SHADER, header + vs, why);
    // The fragment shader is skipped when the vertex shader failed, which keeps the first error in
    // why.
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, header + fs, why) : 0;
    if (v && f) {
      p.id = glCreateProgram();
      glAttachShader(p.id, v);
      glAttachShader(p.id, f);
      glLinkProgram(p.id);
      GLint ok = 0;
      glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
      if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        why = log;
        glDeleteProgram(p.id);
        p.id = 0;
      }
    }
    // The linked program no longer needs them; GL frees an attached shader when its program goes.
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    if (!p.id) {
      const std::string message = "shader " + header + " failed: " + why;
      if (error) *error = message;
      else LogError("{}", message);
      programs_[key] = p;
      return nullptr;
    }
    // A uniform that this variant doesn't have, or that the compiler dropped as unused, gives -1.
    auto loc = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.uViewProj = loc("uViewProj");
    p.uCameraPos = loc("uCameraPos");
    p.uTime = loc("uTime");
    p.uLightDir = loc("uLightDir");
    p.uLightColor = loc("uLightColor");
    p.uAmbientSky = loc("uAmbientSky");
    p.uAmbientGround = loc("uAmbientGround");
    p.uFogColor = loc("uFogColor");
    p.uFogParams = loc("uFogParams");
    p.uMvp = loc("uMvp");
    p.uInvViewProj = loc("uInvViewProj");
    p.uTexture = loc("uTexture");
    p.color = loc("_Color");
    p.mainTex = loc("_MainTex");
    p.grayscale = loc("_Grayscale");
    p.dissolve = loc("_DissolveAmount");
    p.amount = loc("_Amount");
    p.cutoff = loc("_Cutoff");
    p.iceColor = loc("_IceColor");
    p.edgeColor = loc("_EdgeColor");
    p.emission = loc("_EmissionColor");
    p.deepColor = loc("_DeepColor");
    p.waveScale = loc("_WaveScale");
    p.waveSpeed = loc("_WaveSpeed");
    p.topColor = loc("_TopColor");
    p.horizonColor = loc("_HorizonColor");
    p.bottomColor = loc("_BottomColor");
    p.exponent = loc("_Exponent");
    // glUniform1i acts on the bound program, so it is bound first. Textures use unit 0 throughout,
    // so the samplers are set once here. This bind bypasses currentProgram_, and callers must bind
    // through UseProgram or its like before they draw.
    glUseProgram(p.id);
    if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
    if (p.uTexture >= 0) glUniform1i(p.uTexture, 0);
    // A std::map keeps its entries in place when others are added, so the returned pointer stays
    // good.
    return &(programs_[key] = p);
  }

  // Binds the program and gives it this pass's camera, light and fog.
  void UseProgram(Program& p) {
    // Two separate shortcuts: the bind is skipped when the program is already current, and the
    // uniforms when it has seen this pass. Needs view_ and env_, so it belongs inside a camera
    // pass.
    if (currentProgram_ != p.id) {
      glUseProgram(p.id);
      currentProgram_ = p.id;
    }
    if (p.passSerial == passSerial_) return;
    p.passSerial = passSerial_;
    // Forgets the last material, which may have been destroyed since the last pass with a new one
    // now at the same address. ApplyMaterial then uploads again.
    p.material = nullptr;
    const FrameEnvironment& e = *env_;
    if (p.uViewProj >= 0) glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, view_->viewProjection.data());
    // The inverse is computed only for programs that read it.
    if (p.uInvViewProj >= 0) glUniformMatrix4fv(p.uInvViewProj, 1, GL_FALSE, view_->viewProjection.Inverse().data());
    if (p.uCameraPos >= 0) glUniform3f(p.uCameraPos, view_->position.x, view_->position.y, view_->position.z);
    SetFloatUniform(p.uTime, e.time);
    if (p.uLightDir >= 0) glUniform3f(p.uLightDir, e.lightDirection.x, e.lightDirection.y, e.lightDirection.z);
    if (p.uLightColor >= 0) glUniform3f(p.uLightColor, e.lightColor.r, e.lightColor.g, e.lightColor.b);
    if (p.uAmbientSky >= 0) glUniform3f(p.uAmbientSky, e.ambientSky.r, e.ambientSky.g, e.ambientSky.b);
    if (p.uAmbientGround >= 0) glUniform3f(p.uAmbientGround, e.ambientGround.r, e.ambientGround.g, e.ambientGround.b);
    if (p.uFogColor >= 0) glUniform3f(p.uFogColor, e.fogColor.r, e.fogColor.g, e.fogColor.b);
    // The first component is unused and stays 0; density, start and end follow in y, z and w. The
    // fog mode isn't passed here, as it is compiled in through the fog bits.
    if (p.uFogParams >= 0) glUniform4f(p.uFogParams, 0, e.fogDensity, e.fogStart, e.fogEnd);
  }

  void ApplyMaterial(Program& p, const Material& m, const Texture* textureOverride = nullptr) {
    const Texture* tex = textureOverride ? textureOverride : m.mainTexture().get();
    // Comes before the early return because the texture can differ between draws with one
    // material, as with sprites, and its pixels can change without a new material version.
    if (p.mainTex >= 0 && tex) BindTexture(*tex);
    // The address alone isn't enough: an edited material keeps its address but has a new version.
    // Property changes that don't raise the version would go unseen here.
    if (p.material == &m && p.materialVersion == m.version()) return;
    p.material = &m;
    p.materialVersion = m.version();
    SetColorUniform(p.color, m.GetColor("_Color"));
    SetFloatUniform(p.grayscale, m.GetFloat("_Grayscale"));
    SetFloatUniform(p.dissolve, m.GetFloat("_DissolveAmount"));
    SetFloatUniform(p.amount, m.GetFloat("_Amount"));
    SetFloatUniform(p.cutoff, m.GetFloat("_Cutoff"));
    SetColorUniform(p.iceColor, m.GetColor("_IceColor"));
    SetColorUniform(p.edgeColor, m.GetColor("_EdgeColor"));
    SetColorUniform(p.emission, m.GetColor("_EmissionColor"));
    SetColorUniform(p.deepColor, m.GetColor("_DeepColor"));
    SetFloatUniform(p.waveScale, m.GetFloat("_WaveScale"));
    SetFloatUniform(p.waveSpeed, m.GetFloat("_WaveSpeed"));
    SetColorUniform(p.topColor, m.GetColor("_TopColor"));
    SetColorUniform(p.horizonColor, m.GetColor("_HorizonColor"));
    SetColorUniform(p.bottomColor, m.GetColor("_BottomColor"));
    SetFloatUniform(p.exponent, m.GetFloat("_Exponent"));
  }

  uint32_t FogBits() const {
    // kFog alone stands for the exponential mode; linear and squared add one more bit. Without an
    // environment there is no fog.
    if (!env_ || !env_->fog) return 0;
    if (env_->fogMode == FogMode::Linear) return kFog | kFogLinear;
    if (env_->fogMode == FogMode::ExponentialSquared) return kFog | kFogExp2;
    return kFog;
  }

  // Turns a material into shader features, leaving out work that would change nothing. A plain
  // opaque Standard material without texture or fog, with _Grayscale 1 and _DissolveAmount and
  // _Amount 0, gets kOpaque | kFast = 32 + 8192 = 8224.
  uint32_t MeshBits(const Material& m) const {
    uint32_t bits = 0;
    const ShaderKind kind = KindOf(m);
    if (kind == ShaderKind::Unlit || kind == ShaderKind::Particles || kind == ShaderKind::Sky) bits |= kUnlit;
    if (kind == ShaderKind::Water) bits |= kWater;
    if (m.mainTexture() && kind != ShaderKind::Water) bits |= kTexture;
    if (kind == ShaderKind::Standard) {
      // A _Grayscale of 1 is the neutral value. The small tolerance keeps rounding, after an
      // animation back to 1 for instance, from choosing the costlier shader.
      if (std::fabs(m.GetFloat("_Grayscale") - 1.0f) > 1e-4f) bits |= kGrayscale;
      if (m.GetFloat("_DissolveAmount") > 0) bits |= kIce;
      if (m.GetFloat("_Amount") > 0) bits |= kAmount;
    } else if (kind == ShaderKind::Unlit && std::fabs(m.GetFloat("_Grayscale") - 1.0f) > 1e-4f) {
      bits |= kGrayscale;
    }
    if (m.blend == BlendMode::Cutout) bits |= kCutout;
    if (m.blend == BlendMode::Opaque || m.blend == BlendMode::Cutout) bits |= kOpaque;
    // Nothing that needs the pixel's own light or colour: shade per vertex.
    if (!(bits & (kGrayscale | kIce | kAmount | kCutout | kWater))) bits |= kFast;
    return bits | FogBits();
  }

  // --- State. ---

  void SetBlend(BlendMode mode) {
    switch (mode) {
      case BlendMode::Opaque:
      case BlendMode::Cutout:
        // Also turns depth writes back on, which the two blended modes switch off so that
        // transparent surfaces don't hide each other.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        break;
      case BlendMode::Transparent:
        glEnable(GL_BLEND);
        // Colour is weighted by source alpha, but alpha itself adds up as coverage: 0.5 over 0.5
        // gives 0.5 + 0.5 * 0.5 = 0.75. One shared factor pair would give 0.5 and make a render
        // target too transparent.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        break;
      case BlendMode::Additive:
        glEnable(GL_BLEND);
        // Adds light and leaves the destination's alpha as it was.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        break;
    }
  }

  void SetCull(bool cull) {
    if (cull) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
  }

  // --- Assets. ---

  void BindTexture(const Texture& t) {
    auto* gpu = dynamic_cast<GlTextureGpu*>(t.gpu());
    // Covers a texture not drawn before as well as one last drawn by another backend. The raw
    // pointer is taken before ownership moves to the texture.
    if (!gpu || gpu->owner != id_) {
      auto fresh = std::make_unique<GlTextureGpu>(garbage_);
      fresh->owner = id_;
      glGenTextures(1, &fresh->name);
      gpu = fresh.get();
      t.SetGpu(std::move(fresh));
    }
    // The upload and parameter calls below act on the bound texture, so the bind has to come
    // first, even when nothing has changed.
    if (boundTexture_ != gpu->name) {
      glBindTexture(GL_TEXTURE_2D, gpu->name);
      boundTexture_ = gpu->name;
    }
    if (gpu->version != t.version()) {
      // With an unchanged size the existing storage is refilled; otherwise new storage is made and
      // its size noted for next time.
      if (gpu->width == t.width() && gpu->height == t.height()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width(), t.height(), GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t.pixels().data());
        gpu->width = t.width();
        gpu->height = t.height();
      }
      gpu->version = t.version();
    }
    // The -1 of a new object forces a first setting. It matters: GL's default minifying filter
    // expects mipmaps, and without them the texture would count as incomplete.
    if (gpu->filter != static_cast<int>(t.filterMode)) {
      const GLint f = t.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      gpu->filter = static_cast<int>(t.filterMode);
    }
    if (gpu->wrap != static_cast<int>(t.wrapMode)) {
      const GLint w = t.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
      gpu->wrap = static_cast<int>(t.wrapMode);
    }
  }

  // Returns the mesh's device object, made or refilled as needed. It may change the bound vertex
  // array and array buffer, so callers bind their own afterwards.
  GlMeshGpu& MeshGpu(const Mesh& m) {
    auto* gpu = dynamic_cast<GlMeshGpu*>(m.gpu());
    if (!gpu || gpu->owner != id_) {
      auto fresh = std::make_unique<GlMeshGpu>(garbage_);
      fresh->owner = id_;
      glGenVertexArrays(1, &fresh->vao);
      glGenBuffers(1, &fresh->vbo);
      glGenBuffers(1, &fresh->ibo);
      glBindVertexArray(fresh->vao);
      glBindBuffer(GL_ARRAY_BUFFER, fresh->vbo);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->ibo);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
      glEnableVertexAttribArray(1);
      glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(12));
      glEnableVertexAttribArray(2);
      glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(24));
      glEnableVertexAttribArray(3);
      glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(32));
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      // A matrix attribute takes four locations, 4 to 7, one per column, each advancing per
      // instance. Their pointers are set in DrawMeshes, since the offset differs with each draw.
      for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribDivisor(4 + c, 1);
      }
      gpu = fresh.get();
      m.SetGpu(std::move(fresh));
    }
    if (gpu->version != m.version()) {
      std::vector<MeshVertex> vertices(m.positions.size());
      std::vector<Vec3> computedNormals;
      const std::vector<Vec3>* normals = &m.normals;
      // Missing normals, or a list of another length, are recomputed on a temporary copy, as the
      // mesh is const here. They are moved out because the copy ends with this block.
      if (m.normals.size() != m.positions.size()) {
        Mesh copy;
        copy.positions = m.positions;
        copy.indices = m.indices;
        copy.RecalculateNormals();
        computedNormals = std::move(copy.normals);
        normals = &computedNormals;
      }
      for (size_t i = 0; i < vertices.size(); ++i) {
        MeshVertex& v = vertices[i];
        const Vec3 p = m.positions[i], n = (*normals)[i];
        // Short uv and colour lists are filled up, with (0, 0) and white, so every vertex has a
        // full record.
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2{};
        const Color c = i < m.colors.size() ? m.colors[i] : Color::white;
        v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {}};
        // Make serves just to pack the colour, so meshes and dynamic geometry round it alike.
        const DynamicVertex packed = DynamicVertex::Make({}, {}, c);
        std::memcpy(v.color, packed.color, 4);
      }
      // Indices past the vertices would read outside the buffer: drop those triangles.
      std::vector<uint32_t> indices;
      indices.reserve(m.indices.size());
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        if (m.indices[i] < vertices.size() && m.indices[i + 1] < vertices.size() && m.indices[i + 2] < vertices.size())
          indices.insert(indices.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
      }
      if (indices.size() != m.indices.size() && !warnedMeshes_.count(m.name)) {
        warnedMeshes_.insert(m.name);
        LogWarning("Mesh '{}' has triangles with vertex indices past its {} vertices; they are not drawn", m.name,
                   vertices.size());
      }
      // The vertex array must be bound before the element buffer, which would otherwise be
      // recorded in whichever array was bound last.
      glBindVertexArray(gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
      glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(MeshVertex), vertices.data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint32_t), indices.data(), GL_STATIC_DRAW);
      gpu->version = m.version();
    }
    return *gpu;
  }

  // --- Drawing. ---

  void UploadInstances(const DrawList& draws, const std::vector<uint32_t>& order) {
    // Sixteen floats per matrix, in the given order: place i in the list becomes instance i. Three
    // meshes make 48 floats, or 192 bytes.
    instanceData_.resize(order.size() * 16);
    for (size_t i = 0; i < order.size(); ++i)
      std::memcpy(&instanceData_[i * 16], draws.meshes[order[i]].model.data(), 64);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, instanceData_.size() * sizeof(float), instanceData_.data(), GL_STREAM_DRAW);
  }

  // Draws count instances of one sub-mesh, whose matrices start at firstInstance in the last
  // UploadInstances. That upload must have used the same order as the caller's counting.
  void DrawMeshes(const MeshDraw& d, uint32_t bits, size_t firstInstance, GLsizei count, RenderStats& stats) {
    Program* p = GetProgram(Family::Mesh, bits);
    if (!p) return;
    UseProgram(*p);
    ApplyMaterial(*p, *d.material);
    SetBlend(d.material->blend);
    SetCull(!d.material->doubleSided);
    // Fetched before the binds below, since making or refilling it binds other objects.
    GlMeshGpu& gpu = MeshGpu(*d.mesh);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // OpenGL 3.3 has no first-instance argument, so the pointers are moved instead. Column 2 of
    // instance 5 starts at byte 5 * 64 + 2 * 16 = 352.
    for (int c = 0; c < 4; ++c) {
      glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 64,
                            reinterpret_cast<void*>(firstInstance * 64 + static_cast<size_t>(c) * 16));
    }
    const Mesh::SubMesh sm = d.mesh->subMesh(d.subMesh);
    const uint32_t available = static_cast<uint32_t>(d.mesh->indices.size());
    if (sm.firstIndex >= available) return;
    const uint32_t n = std::min(sm.indexCount, available - sm.firstIndex);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(n), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<size_t>(sm.firstIndex) * 4), count);
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(n / 3) * count;
    if (count > 1) ++stats.instancedBatches;
  }

  // Copies the list's vertices and indices as they are. DrawList has already added each batch's
  // base to its indices, so a draw needs no vertex offset.
  void UploadDynamic(const DrawList& draws) {
    glBindVertexArray(dynamicVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
    glBufferData(GL_ARRAY_BUFFER, draws.vertices.size() * sizeof(DynamicVertex), draws.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynamicIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, draws.indices.size() * sizeof(uint32_t), draws.indices.data(),
                 GL_STREAM_DRAW);
  }

  void DrawDynamic(const DynamicDraw& d, RenderStats& stats) {
    const Material& m = *d.material;
    const ShaderKind kind = KindOf(m);
    // The batch's own texture wins over the material's, and the choice must match ApplyMaterial,
    // as kTexture decides whether the shader samples at all.
    const Texture* tex = d.texture ? d.texture : m.mainTexture().get();
    uint32_t bits = 0;
    if (tex) bits |= kTexture;
    // Particles without any texture take the disc variant.
    if (kind == ShaderKind::Particles && !tex) bits |= kDisc;
    if (m.blend == BlendMode::Additive) bits |= kAdditive;
    if (m.blend == BlendMode::Opaque || m.blend == BlendMode::Cutout) bits |= kOpaque;
    bits |= FogBits();
    Program* p = GetProgram(Family::Dynamic, bits);
    if (!p) return;
    UseProgram(*p);
    ApplyMaterial(*p, m, d.texture);
    SetBlend(m.blend);
    // Both faces are drawn, so the order of a batch's corners doesn't matter.
    SetCull(false);
    glBindVertexArray(dynamicVao_);
    // The offset is in bytes, four per index: a batch starting at index 30 begins at byte 120.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(d.firstIndex) * 4));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(d.indexCount / 3);
  }

  // `open` cells have nothing opaque in them, so their depth is still farther
  // than this frame's everywhere and the test would pass every pixel.
  void DrawSky(const Material& sky, const std::vector<float>& open, const std::vector<float>& covered,
               RenderStats& stats) {
    Program* p = GetProgram(Family::Sky, 0);
    if (!p || (open.empty() && covered.empty())) return;
    UseProgram(*p);
    ApplyMaterial(*p, sky);
    glDisable(GL_BLEND);
    // The sky leaves no depth, so transparent items drawn later can't be hidden by it.
    glDepthMask(GL_FALSE);
    SetCull(false);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    // One buffer holds the open cells, then the covered ones. With 3 open cells, the covered draw
    // begins at byte 12.
    std::vector<float> cells = open;
    cells.insert(cells.end(), covered.begin(), covered.end());
    glBufferData(GL_ARRAY_BUFFER, cells.size() * sizeof(float), cells.data(), GL_STREAM_DRAW);
    if (!open.empty()) {
      glDisable(GL_DEPTH_TEST);
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(open.size()));
      glEnable(GL_DEPTH_TEST);
      ++stats.drawCalls;
    }
    if (!covered.empty()) {
      // The cell index is the instance's attribute: start past the open ones.
      glVertexAttribPointer(0, 1, GL_FLOAT, GL_FALSE, sizeof(float),
                            reinterpret_cast<void*>(open.size() * sizeof(float)));
      glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(covered.size()));
      // Puts the pointer back to the start, which the open cells' draw relies on in the next pass.
      glVertexAttribPointer(0, 1, GL_FLOAT, GL_FALSE, sizeof(float), reinterpret_cast<void*>(0));
      ++stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    stats.skyCells += static_cast<int>(cells.size());
  }

  void DrawCanvas(const UiCanvasDraw& canvas, const Mat4& mvp, bool depthTested, RenderStats& stats) {
    if (canvas.quads.empty()) return;
    uiVertices_.clear();
    uiIndices_.clear();
    // A negative index or one past the list counts as unclipped, so the rectangle lookup below
    // stays within bounds.
    auto clipped = [&](const UiQuad& q) {
      return q.clipRect >= 0 && static_cast<size_t>(q.clipRect) < canvas.clipRects.size();
    };
    for (const UiQuad& q : canvas.quads) {
      float clip[4] = {0, 0, 0, 0};
      if (clipped(q)) {
        const Rect& r = canvas.clipRects[q.clipRect];
        clip[0] = r.xMin();
        clip[1] = r.yMin();
        clip[2] = r.xMax();
        clip[3] = r.yMax();
      }
      const DynamicVertex packed = DynamicVertex::Make({}, {}, q.color);
      const uint32_t base = static_cast<uint32_t>(uiVertices_.size());
      for (int c = 0; c < 4; ++c) {
        // Overlay canvases are flattened to z 0, inside the -1 to 1 range of their projection;
        // world canvases keep their depth.
        UiVertex v{{q.corners[c].x, q.corners[c].y, depthTested ? q.corners[c].z : 0.0f},
                   {q.uv[c].x, q.uv[c].y},
                   {},
                   {clip[0], clip[1], clip[2], clip[3]}};
        std::memcpy(v.color, packed.color, 4);
        uiVertices_.push_back(v);
      }
      // Two triangles around the quad, corners 0-1-2 and 0-2-3. Every quad has exactly six
      // indices, which the draw offsets below count on.
      uiIndices_.insert(uiIndices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, uiVertices_.size() * sizeof(UiVertex), uiVertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, uiIndices_.size() * sizeof(uint32_t), uiIndices_.data(), GL_STREAM_DRAW);
    // Canvases blend and write no depth, so overlapping quads show in list order.
    SetBlend(BlendMode::Transparent);
    SetCull(false);
    if (depthTested) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
    } else {
      glDisable(GL_DEPTH_TEST);
    }
    // Consecutive quads with one texture and one kind of clipping go in one
    // draw; untextured and unclipped ones skip that work per pixel.
    size_t start = 0;
    const size_t n = canvas.quads.size();
    while (start < n) {
      // Only neighbours are merged: textures A A B A take three draws, since joining the last A to
      // the first two would change which quad lies on top.
      const Texture* tex = canvas.quads[start].texture;
      const bool clip = clipped(canvas.quads[start]);
      size_t end = start + 1;
      while (end < n && canvas.quads[end].texture == tex && clipped(canvas.quads[end]) == clip) ++end;
      Program* p = GetProgram(Family::Ui, (tex ? kTexture : 0u) | (clip ? kClip : 0u));
      if (p) {
        // UseProgram isn't used here, because overlays are drawn outside a camera pass and need no
        // camera or light. The matrix is sent with every draw, as canvases share these programs.
        if (currentProgram_ != p->id) {
          glUseProgram(p->id);
          currentProgram_ = p->id;
        }
        glUniformMatrix4fv(p->uMvp, 1, GL_FALSE, mvp.data());
        if (tex) BindTexture(*tex);
        // Six indices of four bytes per quad: a run starting at quad 10 begins at byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - start) * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(start * 6 * 4));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>((end - start) * 2);
      }
      start = end;
    }
    stats.uiQuads += static_cast<int>(n);
    // Other draws expect the depth test to be on, and an overlay canvas has turned it off.
    glEnable(GL_DEPTH_TEST);
  }

  void DrawLines(const std::vector<DebugLines::Line>& lines, RenderStats& stats) {
    Program* p = GetProgram(Family::Line, 0);
    if (!p) return;
    UseProgram(*p);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    SetCull(false);
    // Tested lines go first, so those without a depth test end up on top of them.
    for (bool depthTest : {true, false}) {
      std::vector<DynamicVertex> v;
      for (const auto& l : lines) {
        if (l.depthTest != depthTest) continue;
        // Lines borrow the dynamic vertex format and its vertex array; the texture coordinate is
        // left at zero.
        v.push_back(DynamicVertex::Make(l.a, {}, l.color));
        v.push_back(DynamicVertex::Make(l.b, {}, l.color));
      }
      if (v.empty()) continue;
      if (depthTest) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
      glBindVertexArray(dynamicVao_);
      glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
      glBufferData(GL_ARRAY_BUFFER, v.size() * sizeof(DynamicVertex), v.data(), GL_STREAM_DRAW);
      glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size()));
      ++stats.drawCalls;
    }
    stats.debugLines += static_cast<int>(lines.size());
    // Restores depth test and depth writes for whatever draws next.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  }

  // Written into the GPU objects this backend makes, to tell them from another backend's.
  uint64_t id_;
  std::shared_ptr<GlGarbage> garbage_;
  std::map<uint64_t, Program> programs_;
  GLuint currentProgram_ = 0;
  GLuint boundTexture_ = 0;
  uint64_t passSerial_ = 0;
  // Like view_, points into the data of the latest camera pass and isn't owned.
  const FrameEnvironment* env_ = nullptr;
  const RenderView* view_ = nullptr;
  Framebuffer frame_;
  Framebuffer target_;
  // The frame is drawn top row first (clip control's upper-left origin), the
  // order of a window's pixels: the driver can then show it by copying rows
  // instead of sampling it per pixel, a whole pass on a software rasterizer.
  bool topDownFrame_ = false;
  // What the context is believed to use. Initialize applies it once, so the record and the context
  // agree from the start.
  GLenum clipOrigin_ = GL_LOWER_LEFT;
  GLuint dynamicVao_ = 0, dynamicVbo_ = 0, dynamicIbo_ = 0;
  GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  GLuint skyVao_ = 0, skyVbo_ = 0, instanceVbo_ = 0;
  // Kept between draws, as are the canvas vectors below, so their memory is reused instead of
  // allocated for each upload.
  std::vector<float> instanceData_;
  std::vector<UiVertex> uiVertices_;
  std::vector<uint32_t> uiIndices_;
  std::set<std::string> warnedMeshes_;
  bool errorLogged_ = false;
};

}  // namespace

// Needs a current OpenGL context. The functions are loaded first, because even the backend's setup
// calls them. On failure it returns null with the reason in error, and a partly built backend
// cleans up through its destructor.
std::unique_ptr<RenderBackend> CreateGlBackend(void* (*loader)(const char* name), std::string& error) {
  std::string missing;
  if (!gl::Load(loader, missing)) {
    error = "the OpenGL function " + missing + " is not available";
    return nullptr;
  }
  auto backend = std::make_unique<GlBackend>();
  if (!backend->Initialize(error)) return nullptr;
  return backend;
}

}  // namespace kp
