/*
 * Draws small scenes with the OpenGL renderer and compares single pixels with colours worked out
 * by hand: materials, lighting, fog, blending, viewports, sky and depth. Draw() steps the engine
 * once and copies the frame into frame_, which Pixel() and Centre() read, so a change to a
 * material, setting or object shows only after another Draw(). Unless a test alters the camera,
 * world x and y from -1 to 1 span the 64 pixels, so v lands at (v + 1) * 32 and a quad of size 2
 * fills the frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RenderFixture.h"
#include "platform/render/Light.h"
#include "platform/render/RenderView.h"

namespace kp {
namespace {

using testing::ColorNear;
using testing::kPixelTolerance;

class RenderedPixels : public testing::RenderFixture {};

TEST_F(RenderedPixels, UnlitColourBackgroundAndMissingMaterial) {
  // Centred at x = -0.5 and 1 wide, this covers pixels 0 to 32 across and 16 to 48 up, so (16, 32)
  // is its middle. The second quad mirrors it around (48, 32), and (32, 4) lies below both.
  AddQuad({-0.5f, 0, 0}, 1, Unlit({1, 0.5f, 0.25f, 1}));
  AddQuad({0.5f, 0, 0}, 1, nullptr, "No material");
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 32), (Color{1, 0.5f, 0.25f}), kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 32), Color::magenta, kPixelTolerance) << "the fault must show";
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 4), Color::black, kPixelTolerance) << "background";
}

TEST_F(RenderedPixels, TextureRowsRunBottomUpAndXGoesRight) {
  // Bottom-left red, bottom-right green, top-left blue, top-right white.
  auto tex = Texture::FromPixels(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
  // Point sampling keeps each texel a flat block of 32x32 pixels, so a sample inside a block sees
  // one pure colour.
  tex->filterMode = FilterMode::Point;
  auto m = Unlit(Color::white);
  m->SetMainTexture(tex);
  AddQuad({0, 0, 0}, 2, m);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(8, 8), Color::red, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(56, 8), Color::green, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(8, 56), Color::blue, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(56, 56), Color::white, kPixelTolerance);

  // Changing the pixels reaches the screen on the next frame.
  tex->SetPixel(0, 0, Color::yellow);
  // No upload is asked for after SetPixel; drawing alone has to notice that the texture changed.
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(8, 8), Color::yellow, kPixelTolerance);
}

TEST_F(RenderedPixels, DirectionalLightAndAmbientLightTheStandardShader) {
  // Expected colour is material colour * (ambient + intensity * cosine) per channel. Head on that
  // gives 0.2 + 0.5 = 0.7 red, 0.1 + 0.5 = 0.6 green and 0.5 * (0.3 + 0.5) = 0.4 blue.
  render_->settings.SetAmbientLight({0.2f, 0.1f, 0.3f, 1});
  SceneObject* sunObject = h_.Create("Sun");
  auto* sun = sunObject->AddComponent<Light>();
  sun->color = Color::white;
  sun->intensity = 0.5f;
  auto m = Material::Create("Standard");
  m->SetColor({1, 1, 0.5f, 1});
  AddQuad({0, 0, 0}, 2, m);
  // The quad faces -z: the cosine of the angle between -forward of the light and that normal.
  struct Case {
    const char* name;
    Vec3 lightEuler;
    float cosine;
  };
  const Case cases[] = {
      {"head on", {0, 0, 0}, 1},
      {"60 degrees off", {0, 60, 0}, 0.5f},
      {"from behind", {0, 180, 0}, 0},
  };
  // From behind, the true cosine is -1, but the expected one is 0: a light at the back must add
  // nothing rather than eat into the ambient light.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sunObject->transform()->SetEulerAngles(c.lightEuler);
    Draw();
    const Color expected{1 * (0.2f + 0.5f * c.cosine), 1 * (0.1f + 0.5f * c.cosine), 0.5f * (0.3f + 0.5f * c.cosine)};
    EXPECT_PRED_FORMAT3(ColorNear, Centre(), expected, kPixelTolerance);
  }
  // Without a light in the scene the settings' sun shines.
  sunObject->SetActive(false);
  render_->settings.sunDirection = Vec3::forward;
  render_->settings.sunColor = Color::white;
  render_->settings.sunIntensity = 0.25f;
  Draw();
  // The fallback sun shines head on: 0.2 + 0.25, 0.1 + 0.25 and 0.5 * (0.3 + 0.25). The previous
  // picture held ambient light only, so a sun that failed to take over would show.
  EXPECT_PRED_FORMAT3(ColorNear, Centre(), (Color{0.45f, 0.35f, 0.5f * 0.55f}), kPixelTolerance);
}

TEST_F(RenderedPixels, FogBlendsTowardItsColourWithDistance) {
  camera_->orthographic = false;
  camera_->fieldOfView = 60;
  const Color object{0.9f, 0.1f, 0.2f};
  const Color fog{0.2f, 0.6f, 1.0f};
  // At the farthest distance used, 20, the view is 2 * 20 * tan(30) = 23.1 units high and this
  // quad only about 1.4 pixels wide. That still covers the middle of the pixel Centre() reads,
  // half a pixel off the axis; a smaller quad or a longer distance could miss it.
  MeshRenderer* quad = AddQuad({0, 0, 0}, 0.5f, Unlit(object));
  render_->settings.fog = true;
  render_->settings.fogColor = fog;
  struct Case {
    const char* name;
    FogMode mode;
    float density;
    float distance;
    float kept;  // the share of the object's colour left
  };
  // Kept shares are exp(-density * distance), exp(-(density * distance)^2) and (end - distance) /
  // (end - start). For the squared row (0.05 * 10)^2 = 0.25; for the linear one (25 - 15) / (25 -
  // 5) = 0.5.
  const Case cases[] = {
      {"exponential", FogMode::Exponential, 0.1f, 10, std::exp(-1.0f)},
      {"exponential, twice as far", FogMode::Exponential, 0.1f, 20, std::exp(-2.0f)},
      {"exponential squared", FogMode::ExponentialSquared, 0.05f, 10, std::exp(-0.25f)},
      {"linear half way", FogMode::Linear, 0, 15, 0.5f},
      {"no density", FogMode::Exponential, 0, 10, 1},
  };
  render_->settings.fogStartDistance = 5;
  render_->settings.fogEndDistance = 25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render_->settings.fogMode = c.mode;
    render_->settings.fogDensity = c.density;
    // The camera sits at z = -10, so this puts the quad exactly c.distance in front of it.
    quad->transform()->SetPosition({0, 0, -10 + c.distance});
    Draw();
    EXPECT_PRED_FORMAT3(ColorNear, Centre(), Color::LerpUnclamped(fog, object, c.kept), kPixelTolerance);
  }
  render_->settings.fog = false;
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Centre(), object, kPixelTolerance);
}

TEST_F(RenderedPixels, GrayscaleMeansNormalFlashGreyAndDark) {
  const Color red{1, 0, 0};
  // The weight of pure red in the luminance; green and blue are zero here, so nothing else adds to
  // the grey.
  const float lum = 0.299f;
  auto m = Unlit(red);
  AddQuad({0, 0, 0}, 2, m);
  const Color grey{lum, lum, lum};
  const Color tenthGrey = Color::LerpUnclamped(red, grey, 0.1f);
  struct Case {
    float value;
    Color expected;
  };
  // From 1 to 3 the grey share is (value - 1) / 2: 1.2 gives 0.1, 2 gives 0.5 and 3 gives 1. The
  // flash row then goes 60% of the way to white, from about (0.93, 0.03, 0.03) to (0.97, 0.61,
  // 0.61).
  const Case cases[] = {
      {1, red},
      {1.2f, Color::LerpUnclamped(tenthGrey, Color::white, 0.6f)},  // hit flash
      {2, Color::LerpUnclamped(red, grey, 0.5f)},
      {3, grey},                       // fully grey
      {4, grey * 0.5f},                // darkened grey
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    m->SetFloat("_Grayscale", c.value);
    Draw();
    EXPECT_PRED_FORMAT3(ColorNear, Centre(), c.expected, kPixelTolerance);
  }
}

// How many pixels of the 32x32 centre still show the quad (not the black background).
int CoveredPixels(const Texture& frame) {
  int covered = 0;
  // Both axes run from 16 to 47, so full cover counts 32 * 32 = 1024. The brightest channel
  // decides, which makes the count work for a quad of any strong colour.
  for (int y = 16; y < 48; ++y)
    for (int x = 16; x < 48; ++x)
      if (frame.GetPixel(x, y).maxColorComponent() > 0.05f) ++covered;
  return covered;
}

TEST_F(RenderedPixels, AmountCrumblesTheSurfaceAwayAndDissolveAmountIcesIt) {
  auto m = Material::Create("Standard");
  m->SetColor(Color::red);
  // White ambient light and no sun leave the surface evenly red, so a dark pixel can only be a
  // hole.
  render_->settings.SetAmbientLight(Color::white);
  render_->settings.sunIntensity = 0;
  AddQuad({0, 0, 0}, 2, m);
  m->SetFloat("_Amount", 0);
  Draw();
  EXPECT_EQ(CoveredPixels(frame_), 32 * 32);
  m->SetFloat("_Amount", 1);
  Draw();
  const int half = CoveredPixels(frame_);
  // Only a partial loss is required, between 102 and 921 of 1024 pixels, so the pattern may change
  // without breaking the test.
  EXPECT_GT(half, 32 * 32 / 10);
  EXPECT_LT(half, 32 * 32 * 9 / 10);
  m->SetFloat("_Amount", 2);
  Draw();
  EXPECT_EQ(CoveredPixels(frame_), 0) << "at 2 nothing is left";

  // The surface must be whole again before the ice is counted: a hole is black, its blue is not
  // above its red, and the final count could never reach 1024.
  m->SetFloat("_Amount", 0);
  m->SetColor("_IceColor", {0.2f, 0.7f, 1.0f, 1});
  auto icyPixels = [&] {
    int icy = 0;
    for (int y = 16; y < 48; ++y)
      for (int x = 16; x < 48; ++x) {
        const Color c = frame_.GetPixel(x, y);
        // The bare surface has red 1 and blue 0, the ice red 0.2 and blue 1, so comparing the two
        // channels tells them apart.
        if (c.b > c.r) ++icy;
      }
    return icy;
  };
  m->SetFloat("_DissolveAmount", 0);
  Draw();
  EXPECT_EQ(icyPixels(), 0);
  m->SetFloat("_DissolveAmount", 1);
  Draw();
  const int partly = icyPixels();
  EXPECT_GT(partly, 32 * 32 / 10);
  EXPECT_LT(partly, 32 * 32 * 9 / 10);
  m->SetFloat("_DissolveAmount", 2);
  Draw();
  EXPECT_EQ(icyPixels(), 32 * 32) << "at 2 the whole surface is iced";
}

TEST_F(RenderedPixels, TransparentObjectsBlendFarToNearWhateverTheirOrder) {
  auto nearBlue = Unlit({0, 0, 1, 0.5f});
  nearBlue->blend = BlendMode::Transparent;
  auto farRed = Unlit({1, 0, 0, 0.5f});
  farRed->blend = BlendMode::Transparent;
  AddQuad({0, 0, -1}, 2, nearBlue, "near");  // created first on purpose
  AddQuad({0, 0, 1}, 2, farRed, "far");
  Draw();
  // Red over black leaves (0.5, 0, 0); blue over that halves it and adds its own half, giving
  // (0.25, 0, 0.5). Drawn in creation order the result would be (0.5, 0, 0.25).
  EXPECT_PRED_FORMAT3(ColorNear, Centre(), (Color{0.25f, 0, 0.5f}), kPixelTolerance);

  // Additive adds colour times alpha.
  nearBlue->blend = BlendMode::Additive;
  Draw();
  // Red still blends to (0.5, 0, 0), but blue now adds 1 * 0.5 without dimming what lies beneath.
  EXPECT_PRED_FORMAT3(ColorNear, Centre(), (Color{0.5f, 0, 0.5f}), kPixelTolerance);
}

TEST_F(RenderedPixels, CutoutDiscardsBelowItsThreshold) {
  // The alphas are 40 / 255 = 0.16 on the left and 220 / 255 = 0.86 on the right. No threshold is
  // set, so the material's initial one has to lie between them.
  auto tex = Texture::FromPixels(2, 1, {255, 255, 255, 40, 255, 255, 255, 220});
  tex->filterMode = FilterMode::Point;
  auto m = Unlit(Color::green);
  m->SetMainTexture(tex);
  m->blend = BlendMode::Cutout;
  AddQuad({0, 0, 0}, 2, m);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 32), Color::black, kPixelTolerance);
  // Full green, not 86% of it: a pixel that passes the threshold is drawn opaque.
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 32), Color::green, kPixelTolerance);
}

TEST_F(RenderedPixels, CullingMaskAndViewportChooseWhatACameraDraws) {
  MeshRenderer* quad = AddQuad({0, 0, 0}, 2, Unlit(Color::green));
  quad->gameObject()->SetLayer(3);
  camera_->cullingMask = kAllLayers & ~(1u << 3);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Centre(), Color::black, kPixelTolerance);
  EXPECT_GE(render_->stats().meshesCulled, 1);

  camera_->cullingMask = 1u << 3;
  // The viewport is 32x64 pixels, so its aspect is 0.5 and the view spans x from -0.5 to 0.5; the
  // quad of size 2 still fills it.
  camera_->rect = {0.5f, 0, 0.5f, 1};  // the right half only
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 32), Color::green, kPixelTolerance);
  // Outside the viewport nothing was drawn, not even the clear.
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(8, 32), Color::black, kPixelTolerance);

  // A second camera of higher depth draws over the first without clearing its colours.
  SceneObject* o = h_.Create("Second");
  o->transform()->SetPosition({0, 0, -10});
  auto* second = o->AddComponent<Camera>();
  second->orthographic = true;
  second->orthographicSize = 2;
  second->depth = 1;
  second->clearFlags = CameraClearFlags::Depth;
  second->cullingMask = 1u << 0;
  // The second camera sees -2 to 2 over the whole frame, 16 pixels to a unit, so this quad covers
  // pixels 28 to 36 across and 52 to 60 up. It misses (48, 20), where the first camera's green
  // must survive.
  AddQuad({0, 1.5f, 0}, 0.5f, Unlit(Color::red), "top");
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 20), Color::green, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 56), Color::red, kPixelTolerance);
}

struct ViewportCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  Rect rect;  // normalised, from the bottom-left corner
};

class ViewportPixels : public testing::RenderFixture, public ::testing::WithParamInterface<ViewportCase> {};

// A camera's rectangle holds its clear and its drawing, counted from the
// frame's bottom-left corner; the rest of the frame keeps what it had.
TEST_P(ViewportPixels, ClearAndDrawingStayInsideTheCamerasRectangle) {
  const Rect r = GetParam().rect;
  camera_->rect = r;
  camera_->backgroundColor = Color::green;
  // In these viewports the quad is 3 to 7 pixels wide, small enough to leave the clear colour
  // visible at the corners sampled below.
  AddQuad({0, 0, 0}, 0.4f, Unlit(Color::red));  // at the middle of the camera's view
  Draw();
  // For the strip this gives x0 = 0, y0 = 8 and w = h = 16: the middle is (8, 16) and its mirror
  // image (55, 47).
  const int x0 = static_cast<int>(r.x * kSize), y0 = static_cast<int>(r.y * kSize);
  const int w = static_cast<int>(r.width * kSize), h = static_cast<int>(r.height * kSize);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(x0 + w / 2, y0 + h / 2), Color::red, kPixelTolerance) << "the quad";
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(x0 + 1, y0 + 1), Color::green, kPixelTolerance) << "the clear";
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(x0 + w - 2, y0 + h - 2), Color::green, kPixelTolerance) << "the clear";
  // The mirror image of the rectangle, top to bottom and left to right, lies outside it.
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(kSize - 1 - (x0 + w / 2), kSize - 1 - (y0 + h / 2)), Color::black,
                      kPixelTolerance)
      << "outside";
}

// A rectangle added here needs edges on whole pixels, and the pixel opposite its middle must lie
// outside it; the full frame, for one, would fail the last check.
INSTANTIATE_TEST_SUITE_P(Rects, ViewportPixels,
                         ::testing::Values(ViewportCase{"bottom_half", {0, 0, 1, 0.5f}},
                                           ViewportCase{"top_half", {0, 0.5f, 1, 0.5f}},
                                           ViewportCase{"top_right_quarter", {0.5f, 0.5f, 0.5f, 0.5f}},
                                           ViewportCase{"bottom_left_strip", {0, 0.125f, 0.25f, 0.25f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderedPixels, SkyGradientBehindEverythingForSkyboxCameras) {
  auto sky = Material::Create("Skybox/Gradient");
  const Color top{0.1f, 0.2f, 0.9f}, horizon{0.9f, 0.9f, 0.8f}, bottom{0.3f, 0.25f, 0.2f};
  sky->SetColor("_TopColor", top);
  sky->SetColor("_HorizonColor", horizon);
  sky->SetColor("_BottomColor", bottom);
  // With exponent 1 the blend is linear in the ray's height, which is what expected() computes.
  sky->SetFloat("_Exponent", 1);
  render_->settings.skybox = sky;
  camera_->clearFlags = CameraClearFlags::Skybox;
  camera_->orthographic = false;
  camera_->fieldOfView = 90;
  AddQuad({0, 0, 0}, 1, Unlit(Color::green));
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Centre(), Color::green, kPixelTolerance) << "objects hide the sky";
  // A pixel's view ray in a 90 degree view: (0, ndc.y, 1); the gradient goes by its y.
  auto expected = [&](int py) {
    // The half pixel aims at the pixel's middle. Row 63 gives 63.5 / 64 * 2 - 1 = 0.984, which
    // normalises to 0.70: 70% of the way from horizon to top. Row 2 gives -0.68, so 68% toward the
    // bottom colour.
    const float ndcY = (py + 0.5f) / kSize * 2 - 1;
    const float y = ndcY / std::sqrt(ndcY * ndcY + 1);
    return y >= 0 ? Color::LerpUnclamped(horizon, top, y) : Color::LerpUnclamped(horizon, bottom, -y);
  };
  for (int py : {63, 50, 2, 12})
    EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, py), expected(py), 3.5f / 255) << "row " << py;
  // A camera that clears to its colour shows no sky.
  camera_->clearFlags = CameraClearFlags::SolidColor;
  // The sky material stays in the settings, so the clear flags alone have to keep it off the
  // screen.
  camera_->backgroundColor = Color::gray;
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 63), Color::gray, kPixelTolerance);
}

TEST_F(RenderedPixels, EachRendererOwnsItsMaterialInstanceWhileSharedOnesChangeTogether) {
  auto shared = Unlit(Color::red);
  MeshRenderer* left = AddQuad({-0.5f, 0, 0}, 1, shared, "left");
  MeshRenderer* right = AddQuad({0.5f, 0, 0}, 1, shared, "right");
  // material() gives the left renderer a copy of its own, so the blue must not reach the right
  // quad, which still uses the shared one.
  left->material()->SetColor(Color::blue);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 32), Color::blue, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 32), Color::red, kPixelTolerance);
  shared->SetColor(Color::green);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 32), Color::blue, kPixelTolerance) << "the instance no longer follows";
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 32), Color::green, kPixelTolerance);
  // The right renderer was never asked for material(), so it must still hold the very same object.
  EXPECT_EQ(right->sharedMaterial(), shared);
}

TEST_F(RenderedPixels, DepthLeftByEarlierFramesAndCamerasNeverHidesWhatIsDrawnNow) {
  // Far green quad every frame; a near red one every third frame. Enough
  // frames that the depth buffer's reuse wraps around more than once.
  AddQuad({0, 0, 5}, 1, Unlit(Color::green), "far");
  MeshRenderer* near = AddQuad({0, 0, -5}, 1, Unlit(Color::red), "near");
  for (int frame = 0; frame < 100; ++frame) {
    // The near quad is 5 units from the camera and the far one 15. In a frame without the near
    // quad, depth left over from it would hide the green.
    const bool nearShown = frame % 3 == 0;
    near->gameObject()->SetActive(nearShown);
    Draw();
    ASSERT_PRED_FORMAT3(ColorNear, Centre(), nearShown ? Color::red : Color::green, kPixelTolerance)
        << "frame " << frame;
  }

  // A camera that clears depth only draws over the first one's near quad;
  // one after it that keeps depth is hidden behind what the second drew.
  near->gameObject()->SetActive(true);
  // These cameras share the first one's position and view, so depths written by one can be
  // compared with those of another. Each draws a single layer.
  auto addCamera = [&](const char* name, float depth, CameraClearFlags clear, int layer) {
    SceneObject* o = h_.Create(name);
    o->transform()->SetPosition({0, 0, -10});
    auto* c = o->AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 1;
    c->depth = depth;
    c->clearFlags = clear;
    c->cullingMask = 1u << layer;
    return c;
  };
  // Keeps the first camera off layers 3 and 4, so each quad added below is drawn by just one
  // camera.
  camera_->cullingMask = 1u << 0;
  addCamera("depth only", 1, CameraClearFlags::Depth, 3);
  addCamera("keeps depth", 2, CameraClearFlags::Nothing, 4);
  // Distances are 5 for red, 18 for blue, 19 for yellow and 17 for white. Blue shows only because
  // its camera cleared red's depth; yellow then fails against blue's depth, while white passes.
  // White covers pixels 36 to 44 across, so the centre stays blue.
  AddQuad({0, 0, 8}, 1, Unlit(Color::blue), "behind the red")->gameObject()->SetLayer(3);
  AddQuad({0, 0, 9}, 1, Unlit(Color::yellow), "behind the blue")->gameObject()->SetLayer(4);
  AddQuad({0.25f, 0, 7}, 0.25f, Unlit(Color::white), "before the blue")->gameObject()->SetLayer(4);
  for (int frame = 0; frame < 70; ++frame) {
    Draw();
    ASSERT_PRED_FORMAT3(ColorNear, Centre(), Color::blue, kPixelTolerance) << "frame " << frame;
    ASSERT_PRED_FORMAT3(ColorNear, Pixel(40, 32), Color::white, kPixelTolerance) << "frame " << frame;
  }
}

}  // namespace
}  // namespace kp
