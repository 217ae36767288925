#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "RenderFixture.h"

namespace kp {
namespace {

using testing::ColorNear;
using testing::kPixelTolerance;

struct PresentCase {
  const char* name;
  int frameWidth, frameHeight;  // 0: the window's own size
};

// The frame shown in the window: upright, its corners where they belong, and
// a frame of another shape fitted inside black bars.
class PresentToWindow : public testing::RenderFixture, public ::testing::WithParamInterface<PresentCase> {
 protected:
  // The window's pixel at (x, y) from its bottom-left corner, after the last present.
  Color WindowPixel(int x, int y) {
    auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(Window::GetProcAddress("glBindFramebuffer"));
    auto read = reinterpret_cast<PFNGLREADPIXELSPROC>(Window::GetProcAddress("glReadPixels"));
    uint8_t px[4] = {};
    bind(GL_READ_FRAMEBUFFER, 0);
    read(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f};
  }
};

TEST_P(PresentToWindow, ShowsTheFrameUprightInsideTheWindow) {
  Window* window = testing::SharedGlWindow();
  const int ww = window->drawableWidth(), wh = window->drawableHeight();
  const int fw = GetParam().frameWidth ? GetParam().frameWidth : ww;
  const int fh = GetParam().frameHeight ? GetParam().frameHeight : wh;
  // Whatever the window showed before must not stay in the bars.
  render_->SetScreenSize(ww, wh);
  camera_->backgroundColor = Color::white;
  Draw();
  render_->PresentToWindow(ww, wh);

  render_->SetScreenSize(fw, fh);
  camera_->backgroundColor = Color::blue;
  // Red in the top-left quarter of the frame (the camera sees x in
  // [-aspect, aspect] and y in [-1, 1]).
  const float aspect = static_cast<float>(fw) / fh;
  AddQuad({-aspect / 2, 0.5f, 0}, 0.9f * std::min(aspect, 1.0f), Unlit(Color::red));
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(fw / 4, fh * 3 / 4), Color::red, kPixelTolerance) << "the frame itself";

  render_->PresentToWindow(ww, wh);
  // Where the frame lands: fitted, keeping its shape, centred.
  const float scale = std::min(static_cast<float>(ww) / fw, static_cast<float>(wh) / fh);
  const int w = static_cast<int>(fw * scale), h = static_cast<int>(fh * scale);
  const int x0 = (ww - w) / 2, y0 = (wh - h) / 2;
  EXPECT_PRED_FORMAT3(ColorNear, WindowPixel(x0 + w / 4, y0 + h * 3 / 4), Color::red, kPixelTolerance) << "top left";
  EXPECT_PRED_FORMAT3(ColorNear, WindowPixel(x0 + w / 4, y0 + h / 4), Color::blue, kPixelTolerance) << "bottom left";
  EXPECT_PRED_FORMAT3(ColorNear, WindowPixel(x0 + w * 3 / 4, y0 + h * 3 / 4), Color::blue, kPixelTolerance)
      << "top right";
  if (h < wh) {
    EXPECT_PRED_FORMAT3(ColorNear, WindowPixel(ww / 2, wh - 1), Color::black, kPixelTolerance) << "bar above";
    EXPECT_PRED_FORMAT3(ColorNear, WindowPixel(ww / 2, 0), Color::black, kPixelTolerance) << "bar below";
  }
  if (w < ww) {
    EXPECT_PRED_FORMAT3(ColorNear, WindowPixel(0, wh / 2), Color::black, kPixelTolerance) << "bar on the left";
    EXPECT_PRED_FORMAT3(ColorNear, WindowPixel(ww - 1, wh / 2), Color::black, kPixelTolerance) << "bar on the right";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PresentToWindow,
                         ::testing::Values(PresentCase{"window_sized", 0, 0}, PresentCase{"larger_square", 64, 64},
                                           PresentCase{"tall", 45, 80}, PresentCase{"wide", 80, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kp
