/*
 * Draws small scenes through the render fixture and reads pixels back to check interface canvases,
 * camera targets, debug lines, skinned parts, lines, sprites and trails. Each test builds its
 * objects in the harness `h_`, calls Draw() and compares Pixel() with the expected colour, so an
 * edit to a component has to be followed by another Draw() before it is checked. Simulated time is
 * moved on with h_.Step() and h_.RunSeconds(), which the debug line and trail tests depend on.
 * FixedUi feeds ready-made canvases to the renderer, so the canvas tests need no widgets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RenderFixture.h"
#include "platform/render/DebugLines.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/UiDrawList.h"

namespace kp {
namespace {

using testing::ColorNear;
using testing::kPixelTolerance;

// The probes assume a view two units high on a 64x64 frame: world (x, y) lands on pixel (32 + 32x,
// 32 + 32y), so a thing at (-0.5, 0.5) is read at Pixel(16, 48).
class DrawnRenderers : public testing::RenderFixture {};

// Hands the renderer a fixed list of canvases each frame.
class FixedUi : public Component, public UiDrawSource {
 public:
  // Kept from frame to frame, so a test can edit an entry in place between two draws.
  std::vector<UiCanvasDraw> canvases;
  // Appends to the list rather than replacing it, so canvases already in `out` stay.
  void BuildUiDrawList(UiDrawList& out) override {
    for (const UiCanvasDraw& c : canvases) out.canvases.push_back(c);
  }
};

// Corners run bottom-left, top-left, top-right, bottom-right. The clip rect is left at its
// default; a caller that wants clipping sets it afterwards.
UiQuad Quad(float x0, float y0, float x1, float y1, Color color, float z = 0) {
  UiQuad q;
  q.corners[0] = {x0, y0, z};
  q.corners[1] = {x0, y1, z};
  q.corners[2] = {x1, y1, z};
  q.corners[3] = {x1, y0, z};
  q.color = color;
  return q;
}

TEST_F(DrawnRenderers, OverlayCanvasInScreenPixelsInOrderAndClipped) {
  // Two units square, so it fills the view: wherever the canvas leaves a pixel alone, blue shows.
  AddQuad({0, 0, 0}, 2, Unlit(Color::blue));
  auto* ui = h_.Create("Canvas")->AddComponent<FixedUi>();
  UiCanvasDraw c;
  c.quads.push_back(Quad(0, 0, 32, 32, Color::red));          // bottom-left quarter
  c.quads.push_back(Quad(16, 0, 48, 32, {0, 1, 0, 0.5f}));    // half green over it, later in order
  UiQuad clipped = Quad(0, 40, 64, 60, Color::white);
  // An index into the canvas's own clipRects, so the rect pushed next, the first one, is the one
  // meant.
  clipped.clipRect = 0;
  c.clipRects.push_back(Rect{0, 0, 20, 64});                  // only x < 20 shows
  c.quads.push_back(clipped);
  // The canvas is copied here; later changes must go through ui->canvases, not `c`.
  ui->canvases.push_back(c);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(8, 8), Color::red, kPixelTolerance);
  // Half green over red: (0, 1, 0) * 0.5 + (1, 0, 0) * 0.5. Drawn in the other order, this pixel
  // would be plain red.
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(24, 8), (Color{0.5f, 0.5f, 0}), kPixelTolerance);
  // x = 40 is past the red quad's edge at 32 but inside the green one's 16 to 48, so the blend is
  // with the blue scene.
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(40, 8), (Color{0, 0.5f, 0.5f}), kPixelTolerance) << "over the 3D scene";
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(10, 50), Color::white, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(30, 50), Color::blue, kPixelTolerance) << "clipped away";
  // The clipped quad counts like the others, though part of it is cut away.
  EXPECT_EQ(render_->stats().uiQuads, 3);

  // A disabled source hands in nothing.
  ui->SetEnabled(false);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(8, 8), Color::blue, kPixelTolerance);
}

TEST_F(DrawnRenderers, CameraCanvasIsHiddenBy3DObjectsInFrontOfItsPlane) {
  auto* ui = h_.Create("Canvas")->AddComponent<FixedUi>();
  // Canvas space in units of 1/32: its plane 5 units in front of the camera.
  UiCanvasDraw c;
  c.camera = camera_;
  // The scale turns the quad's -32..32 into -1..1 world units, so the canvas covers the whole
  // view.
  c.canvasToWorld = Mat4::TRS({0, 0, -5}, Quat::identity, {1.0f / 32, 1.0f / 32, 1});
  c.quads.push_back(Quad(-32, -32, 32, 32, Color::white));
  ui->canvases.push_back(c);
  // At z = -7 it is nearer the camera than the canvas plane at -5 and covers pixels 32 to 64
  // across. The green one at z = 0 lies behind the plane and covers 0 to 32.
  AddQuad({0.5f, 0, -7}, 1, Unlit(Color::red), "in front");
  AddQuad({-0.5f, 0, 0}, 1, Unlit(Color::green), "behind");
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 32), Color::red, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 32), Color::white, kPixelTolerance);
  // Another camera's canvas is not drawn by this one.
  ui->canvases[0].camera = nullptr;
  ui->canvases[0].quads.clear();
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 32), Color::green, kPixelTolerance);
}

TEST_F(DrawnRenderers, CameraRendersIntoItsTargetOnlyWhenAsked) {
  AddQuad({0, 0, 0}, 2, Unlit(Color::green));
  SceneObject* o = h_.Create("Capture");
  o->transform()->SetPosition({0, 0, -10});
  auto* capture = o->AddComponent<Camera>();
  capture->orthographic = true;
  // The view is 4 units high on 16 pixels, so the 2-unit quad covers pixels 4 to 12: (8, 8) is
  // inside it and (0, 0) shows the clear colour.
  capture->orthographicSize = 2;
  capture->clearFlags = CameraClearFlags::SolidColor;
  capture->backgroundColor = {1, 0, 0, 0};
  // White is neither the clear colour nor the quad's, so it proves that nothing has been drawn
  // into the target yet.
  capture->targetTexture = std::make_shared<Texture>(16, 16, Color::white);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, capture->targetTexture->GetPixel(8, 8), Color::white, kPixelTolerance)
      << "not drawn by the frame";
  // Read before Render() because the check is that drawing into the texture raises its version.
  const uint64_t version = capture->targetTexture->version();
  ASSERT_TRUE(capture->Render());
  EXPECT_GT(capture->targetTexture->version(), version);
  EXPECT_PRED_FORMAT3(ColorNear, capture->targetTexture->GetPixel(8, 8), Color::green, kPixelTolerance);
  const Color corner = capture->targetTexture->GetPixel(0, 0);
  EXPECT_PRED_FORMAT3(ColorNear, corner, Color::red, kPixelTolerance);
  EXPECT_LT(corner.a, 0.01f) << "the clear keeps its alpha in a target";
  // The frame itself is untouched by the capture.
  Draw();
  // In the frame's closer view the quad reaches the corners, so red here would mean the capture's
  // camera or clear had leaked into it.
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(2, 2), Color::green, kPixelTolerance);
}

TEST_F(DrawnRenderers, TargetRowsRunBottomUpWhateverTheFrameBeforeLeft) {
  SceneObject* o = h_.Create("Capture");
  o->transform()->SetPosition({0, 0, -10});
  auto* capture = o->AddComponent<Camera>();
  capture->orthographic = true;
  capture->orthographicSize = 2;  // 4 pixels a unit on 16
  capture->clearFlags = CameraClearFlags::SolidColor;
  capture->backgroundColor = Color::red;
  capture->targetTexture = std::make_shared<Texture>(16, 16, Color::white);
  // It spans y 0.95 to 1.45, which is 11.8 to 13.8 in target pixels; only the centres of rows 12
  // and 13 fall inside.
  AddQuad({0, 1.2f, 0}, 0.5f, Unlit(Color::blue));  // rows 12 and 13 of the capture
  // Row 3 is the mirror of row 12 (15 - 12), so a target written upside down fails both checks.
  auto expectUpright = [&](const char* when) {
    EXPECT_PRED_FORMAT3(ColorNear, capture->targetTexture->GetPixel(8, 12), Color::blue, kPixelTolerance) << when;
    EXPECT_PRED_FORMAT3(ColorNear, capture->targetTexture->GetPixel(8, 3), Color::red, kPixelTolerance) << when;
  };
  Draw();
  ASSERT_TRUE(capture->Render());
  expectUpright("after a frame");
  // A device made again on the same context, capturing before any frame.
  Draw();
  // The scene, the capture camera and its texture outlive the device, so the second capture must
  // work with whatever the new device sets up itself.
  render_->ShutdownDevice();
  ASSERT_TRUE(render_->InitializeGl(&Window::GetProcAddress));
  ASSERT_TRUE(capture->Render());
  expectUpright("first thing on a new device");
}

TEST_F(DrawnRenderers, DebugLinesLastTheirDurationAndComeFromTheDrawEvent) {
  DebugLines* lines = DebugLines::Of(h_.engine());
  ASSERT_NE(lines, nullptr);
  // The 0.02 offset puts the line at 32.64, inside pixel row 32, instead of on the border between
  // rows 31 and 32.
  lines->AddLine({-1, 0.02f, 0}, {1, 0.02f, 0}, Color::yellow, 0.1f);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(20, 32), Color::yellow, kPixelTolerance);
  h_.RunSeconds(0.2);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(20, 32), Color::black, kPixelTolerance) << "its time is over";

  int raised = 0;
  // The line is added without a duration, so it has to be added again at every draw to stay
  // visible.
  ListenerId id = lines->onDraw.Add([&](DebugLines& d) {
    ++raised;
    d.AddLine({0.02f, -1, 0}, {0.02f, 1, 0}, Color::cyan);
  });
  Draw();
  EXPECT_EQ(raised, 1);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 10), Color::cyan, kPixelTolerance);
  // Switching the component off stops the event as well as the lines, so the count stays at 1.
  lines->enabled = false;
  Draw();
  EXPECT_EQ(raised, 1);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 10), Color::black, kPixelTolerance);
  // The listener holds `raised` by reference, so it must be gone before the test returns.
  lines->onDraw.Remove(id);
}

TEST_F(DrawnRenderers, SkinnedPartsFollowTheirBonesAndRebindByName) {
  SceneObject* body = h_.Create("Body");
  SceneObject* hand = h_.Create("hand", body->transform());
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  SkinnedPart part;
  part.mesh = Mesh::Builtin("Quad");
  // Half a unit square and centred on its bone, so probing the pixel at the bone's position hits
  // the middle of the part.
  part.scale = {0.5f, 0.5f, 1};
  skin->parts.push_back(part);
  skin->SetSharedMaterial(Unlit(Color::green));
  // One name for the one part; binding looks the name up below the transform it is given.
  skin->boneNames = {"hand"};
  ASSERT_TRUE(skin->BindBonesByName(body->transform()));
  hand->transform()->SetLocalPosition({-0.5f, 0.5f, 0});
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 48), Color::green, kPixelTolerance);
  hand->transform()->SetLocalPosition({0.5f, -0.5f, 0});
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(48, 16), Color::green, kPixelTolerance);
  // The part must have left its old place, not only appeared at the new one.
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 48), Color::black, kPixelTolerance);

  // Moved to another skeleton by bone names.
  SceneObject* other = h_.Create("Other");
  // This hand sits two levels down, under "arm", so binding has to search deeper than direct
  // children.
  SceneObject* otherHand = h_.Create("hand", h_.Create("arm", other->transform())->transform());
  otherHand->transform()->SetPosition({-0.5f, -0.5f, 0});
  ASSERT_TRUE(skin->BindBonesByName(other->transform()));
  // Both skeletons have a bone called "hand"; the pointer shows that the one under the given root
  // was taken.
  EXPECT_EQ(skin->bones(), (std::vector<Transform*>{otherHand->transform()}));
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 16), Color::green, kPixelTolerance);

  // A destroyed bone drops its part.
  h_.scene().Destroy(otherHand);
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(16, 16), Color::black, kPixelTolerance);
  // The slot stays in the list as null instead of being removed, so the list keeps its length.
  EXPECT_EQ(skin->bones(), (std::vector<Transform*>{nullptr}));
  EXPECT_FALSE(skin->BindBonesByName(body->transform()->Find("nothing")));
}

TEST_F(DrawnRenderers, LineTrailAndSpriteDrawWhereTheyAre) {
  auto* line = h_.Create("Line")->AddComponent<LineRenderer>();
  // Crosses the full width of the view at y = -0.5, which is pixel row 16.
  line->positions = {{-1, -0.5f, 0}, {1, -0.5f, 0}};
  line->startWidth = line->endWidth = 0.2f;
  line->startColor = Color::red;
  line->endColor = Color::blue;

  SceneObject* sign = h_.Create("Sign");
  sign->transform()->SetPosition({0.5f, 0.5f, 0});
  auto* sprite = sign->AddComponent<SpriteRenderer>();
  auto tex = Texture::FromPixels(2, 1, {255, 255, 0, 255, 0, 255, 255, 255});
  // Point sampling keeps the two texels from blending, so each half of the sprite has one flat
  // colour.
  tex->filterMode = FilterMode::Point;
  sprite->sprite = Sprite::FromTexture(tex);
  // Two pixels at 4 a unit, centred on x = 0.5, cover frame pixels 40 to 56; the probes at 44 and
  // 52 fall in the left and right halves.
  sprite->sprite->pixelsPerUnit = 4;  // half a unit wide
  Draw();
  // The line's colour runs from start to end.
  const Color left = Pixel(4, 16), right = Pixel(60, 16);
  EXPECT_GT(left.r, 0.8f);
  EXPECT_GT(right.b, 0.8f);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 16), (Color{0.5f, 0, 0.5f}), 0.05f);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(44, 48), (Color{1, 1, 0}), kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(52, 48), Color::cyan, kPixelTolerance);
  sprite->flipX = true;
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(44, 48), Color::cyan, kPixelTolerance);

  // A trail lays points behind its moving object and forgets them after `time`.
  line->gameObject()->SetActive(false);
  sign->SetActive(false);
  SceneObject* comet = h_.Create("Comet");
  comet->transform()->SetPosition({-0.8f, 0, 0});
  auto* trail = comet->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->startWidth = trail->endWidth = 0.3f;
  trail->startColor = trail->endColor = Color::white;
  for (int i = 0; i < 10; ++i) {
    // The last position is -0.8 + 0.16 * 9 = 0.64. Pixel 20 is at about x = -0.36, passed between
    // the third and fourth steps, so only the trail can colour it.
    comet->transform()->SetPosition({-0.8f + 0.16f * i, 0, 0});
    h_.Step();
  }
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(20, 32), Color::white, kPixelTolerance);
  EXPECT_GT(trail->positionCount(), 5);
  // Longer than the trail's 0.5 seconds, so even the last point laid on the move has expired.
  h_.RunSeconds(0.6);
  Draw();
  EXPECT_EQ(trail->positionCount(), 1) << "only the point where it stands";
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(20, 32), Color::black, kPixelTolerance);
  // Switching off and on drops the remaining point; none is laid until the object is stepped
  // again.
  comet->SetActive(false);
  comet->SetActive(true);
  EXPECT_EQ(trail->positionCount(), 0) << "a fresh trail on activation";
}

}  // namespace
}  // namespace kp
