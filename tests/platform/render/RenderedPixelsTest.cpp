#include <gtest/gtest.h>

#include "GlContext.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

TEST(RenderedPixels, Smoke) {
  std::string error;
  Window* w = testing::SharedGlWindow(&error);
  ASSERT_NE(w, nullptr) << error;
  Harness h;
  RenderSystem rs(h.engine());
  ASSERT_TRUE(rs.InitializeGl(&Window::GetProcAddress));
  rs.SetScreenSize(64, 64);
  h.engine().AddSystem(&rs);
  auto* cam = h.Create("Camera")->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color::blue;
  cam->transform()->SetPosition({0, 0, -5});
  auto* box = h.Create("Box")->AddComponent<MeshRenderer>();
  box->mesh = Mesh::Builtin("Cube");
  auto m = Material::Create("Unlit");
  m->SetColor(Color::red);
  box->SetSharedMaterial(m);
  h.Step();
  Texture frame(1, 1);
  ASSERT_TRUE(rs.ReadFrame(frame));
  frame.SavePng("/tmp/smoke.png");
  Color c = frame.GetPixel(32, 32);
  EXPECT_NEAR(c.r, 1, 0.01);
  Color bg = frame.GetPixel(1, 1);
  EXPECT_NEAR(bg.b, 1, 0.01);
  h.engine().RemoveSystem(&rs);
}

}  // namespace
}  // namespace kp
