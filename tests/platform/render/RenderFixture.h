#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "GlContext.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/testing/Harness.h"

namespace kp::testing {

inline ::testing::AssertionResult ColorNear(const char* ae, const char* be, const char*, Color a, Color b, float tol) {
  if (std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol)
    return ::testing::AssertionSuccess();
  std::ostringstream os;
  os << ae << " = " << a << " differs from " << be << " = " << b << " by more than " << tol;
  return ::testing::AssertionFailure() << os.str();
}

// Two 8-bit steps: what rounding and interpolation may leave between an
// expected colour and a drawn one.
inline constexpr float kPixelTolerance = 2.5f / 255.0f;

// A small frame drawn by the OpenGL renderer on the shared headless context: a
// camera 10 units back looking along +z (orthographic, 1 unit to half the
// frame's height unless changed), clearing to black.
class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    std::string error;
    ASSERT_NE(SharedGlWindow(&error), nullptr)
        << "no headless OpenGL context (SDL offscreen driver on Mesa EGL): " << error;
    render_ = std::make_unique<RenderSystem>(h_.engine());
    ASSERT_TRUE(render_->InitializeGl(&Window::GetProcAddress));
    render_->SetScreenSize(kSize, kSize);
    h_.engine().AddSystem(render_.get());
    SceneObject* o = h_.Create("Camera");
    o->SetTag("MainCamera");
    o->transform()->SetPosition({0, 0, -10});
    camera_ = o->AddComponent<Camera>();
    camera_->orthographic = true;
    camera_->orthographicSize = 1;
    camera_->clearFlags = CameraClearFlags::SolidColor;
    camera_->backgroundColor = Color::black;
  }

  void TearDown() override {
    if (!render_) return;
    h_.engine().RemoveSystem(render_.get());
    render_->ShutdownDevice();
  }

  static std::shared_ptr<Material> Unlit(Color c) {
    auto m = Material::Create("Unlit");
    m->SetColor(c);
    return m;
  }

  // A quad facing the camera, `size` units wide, centred at `at`.
  MeshRenderer* AddQuad(Vec3 at, float size, std::shared_ptr<Material> material, const char* name = "Quad") {
    SceneObject* o = h_.Create(name);
    o->transform()->SetPosition(at);
    o->transform()->SetLocalScale({size, size, 1});
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Builtin("Quad");
    r->SetSharedMaterial(std::move(material));
    return r;
  }

  // Runs one frame and reads it back.
  void Draw() {
    h_.Step();
    ASSERT_TRUE(render_->ReadFrame(frame_));
  }
  Color Pixel(int x, int y) const { return frame_.GetPixel(x, y); }
  Color Centre() const { return Pixel(kSize / 2, kSize / 2); }

  Harness h_;
  std::unique_ptr<RenderSystem> render_;
  Camera* camera_ = nullptr;
  Texture frame_{1, 1};
};

}  // namespace kp::testing
