/*
 * Checks where a canvas puts its elements: scale factors, rectangles derived from anchors and
 * pivots, draw lists, and the mapping between screen pixels and a plane in front of a camera. The
 * pixel numbers rest on a 720 x 1280 screen, so an element anchored in the middle of the root
 * starts from (360, 640). Tests create elements through UiFactory, change their RectTransform,
 * then read back corners, local positions or the quads from BuildUiDrawList. Changes to the
 * canvas's scaler or render mode are followed by UpdateCanvas before results are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/UiDrawList.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace kp {
namespace {

// Compares each axis on its own with non-fatal checks, so one failing point reports all the axes
// that are off.
void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// A match of 0 uses the width ratio alone and 1 the height ratio alone; values between blend the
// two.
struct ScalerCase {
  Vec2 screen;
  float match;
  float expected;
};

TEST(CanvasScalerTest, ScaleBlendsWidthAndHeightRatiosInLogSpace) {
  CanvasScaler scaler;
  scaler.referenceResolution = {1080, 1920};
  for (const ScalerCase& c : std::vector<ScalerCase>{
           {{720, 1280}, 0.0f, 2.0f / 3},  // same aspect: every match agrees
           {{720, 1280}, 1.0f, 2.0f / 3},
           {{1080, 1080}, 0.0f, 1.0f},  // a square screen: width ratio 1, height ratio 0.5625
           {{1080, 1080}, 1.0f, 0.5625f},
           {{1080, 1080}, 0.5f, 0.75f},  // the geometric mean
       }) {
    scaler.matchWidthOrHeight = c.match;
    // Blending logarithms multiplies powers of the ratios. For the square screen at 0.5 that is
    // sqrt(1 * 0.5625) = 0.75, where a plain average would give 0.78125.
    EXPECT_NEAR(scaler.ScaleFactorFor(c.screen), c.expected, 1e-5f) << c.screen << " match " << c.match;
  }
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 2;
  // The screen size plays no part in this mode: even a 1 x 1 screen gets the fixed factor.
  EXPECT_EQ(scaler.ScaleFactorFor({1, 1}), 2);
}

using CanvasTest = UiTest;

TEST_F(CanvasTest, APortraitReferenceLayoutFillsTheScreen) {
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1080, 1920};
  // The screen and the reference have the same aspect, so the scale is 720 / 1080 = 2/3 whatever
  // the match value. The canvas rect is the screen divided by that scale, which gives back 1080 x
  // 1920.
  canvas->UpdateCanvas();
  const Rect r = canvas->rectTransform()->rect();
  EXPECT_NEAR(r.width, 1080, 1e-3f);
  EXPECT_NEAR(r.height, 1920, 1e-3f);
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f / 3, 1e-6f);

  // A 540 x 960 element in the top-right quarter covers the top-right quarter of the pixels.
  RectTransform* quarter = UiFactory::CreateRect(scene(), "Quarter", root(), {0, 0}, {540, 960});
  // With anchors and pivot all at the top right and a zero position, the element's own corner sits
  // on the screen's corner. Its pixel size is 540 * 2/3 = 360 by 960 * 2/3 = 640.
  quarter->SetAnchors({1, 1}, {1, 1});
  quarter->SetPivot({1, 1});
  quarter->SetAnchoredPosition({0, 0});
  Vec3 corners[4];
  quarter->GetWorldCorners(corners);
  ExpectNear(corners[0], {360, 640, 0});
  ExpectNear(corners[2], {720, 1280, 0});
}

TEST_F(CanvasTest, TheDrawListHoldsEachGraphicInPixelsWithGroupAlpha) {
  Image* back = UiFactory::CreateImage(scene(), "Back", root(), {0, 0}, {200, 100}, Color::red);
  RectTransform* half = UiFactory::CreateRect(scene(), "Half", root(), {0, 0}, {720, 1280});
  half->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* front = UiFactory::CreateImage(scene(), "Front", half->transform(), {100, 0}, {50, 50}, {0, 1, 0, 0.8f});
  // A disabled image adds no quad, and neither does one inside a group with alpha 0, so two of the
  // four images remain in the list.
  UiFactory::CreateImage(scene(), "Gone", root(), {0, 0}, {10, 10})->SetEnabled(false);
  RectTransform* hidden = UiFactory::CreateRect(scene(), "Hidden", root(), {0, 0}, {10, 10});
  hidden->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
  UiFactory::CreateImage(scene(), "Invisible", hidden->transform(), {0, 0}, {10, 10});
  (void)back;
  (void)front;

  UiDrawList list;
  canvas->BuildUiDrawList(list);
  ASSERT_EQ(list.canvases.size(), 1u);
  const UiCanvasDraw& draw = list.canvases[0];
  EXPECT_EQ(draw.camera, nullptr);
  ASSERT_EQ(draw.quads.size(), 2u);
  // Back is 200 x 100 around (360, 640), so it runs from (260, 590) to (460, 690).
  ExpectNear(draw.quads[0].corners[0], {260, 590, 0});
  ExpectNear(draw.quads[0].corners[2], {460, 690, 0});
  EXPECT_EQ(draw.quads[0].color, Color::red);
  EXPECT_EQ(draw.quads[0].texture, nullptr);
  ExpectNear(draw.quads[1].corners[0], {435, 615, 0});
  // The image's own alpha times that of its group: 0.8 * 0.5 = 0.4.
  EXPECT_FLOAT_EQ(draw.quads[1].color.a, 0.4f);
  // -1 means no clipping; other values index the canvas's clipRects.
  EXPECT_EQ(draw.quads[1].clipRect, -1);
}

TEST_F(CanvasTest, MasksClipAndNestedCanvasesDrawAsTheirOwnLayer) {
  Image* view = UiFactory::CreateImage(scene(), "View", root(), {0, 0}, {200, 200});
  // Hiding the mask's graphic removes its quad but keeps its clipping.
  view->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
  // Wider than the mask, so it overlaps the edges and stays in the list as a clipped quad.
  UiFactory::CreateImage(scene(), "Inside", view->transform(), {0, 0}, {400, 50});
  RectTransform* popup = UiFactory::CreateRect(scene(), "Popup", root(), {0, 0}, {100, 100});
  auto* nested = popup->gameObject()->AddComponent<Canvas>();
  nested->overrideSorting = true;
  nested->sortingOrder = 7;
  UiFactory::CreateImage(scene(), "PopupImage", popup->transform(), {0, 0}, {100, 100});

  UiDrawList list;
  nested->BuildUiDrawList(list);  // nested canvases draw with their root
  EXPECT_TRUE(list.canvases.empty());
  // The root adds its own entry first and then one for the nested canvas. The popup's image
  // belongs to the second entry, so it is not counted among the main quads.
  canvas->BuildUiDrawList(list);
  ASSERT_EQ(list.canvases.size(), 2u);
  const UiCanvasDraw& main = list.canvases[0];
  ASSERT_EQ(main.quads.size(), 1u);  // the mask's own image is hidden
  // Fatal on mismatch, since the next check indexes clipRects with this value.
  ASSERT_EQ(main.quads[0].clipRect, 0);
  EXPECT_EQ(main.clipRects[0], (Rect{260, 540, 200, 200}));
  EXPECT_EQ(list.canvases[1].sortingOrder, 7);
  EXPECT_EQ(list.canvases[1].quads.size(), 1u);
}

TEST_F(CanvasTest, AnchorsPivotAndSizeDecideWhereAnElementIs) {
  struct Case {
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Rect expected;  // in pixels
  };
  RectTransform* parent = UiFactory::CreateRect(scene(), "Parent", root(), {0, 0}, {400, 300});  // 160..560, 490..790
  RectTransform* child = UiFactory::CreateRect(scene(), "Child", parent->transform(), {0, 0}, {0, 0});
  // Anchors are fractions of the parent, position is the pivot's offset from them, and size is
  // added to the span between them. In the third case the pivot is the top right corner at (560 -
  // 10, 790 - 20) = (550, 770), so the rect starts at (450, 720). In the stretched case the size
  // is 400 - 20 by 300 - 40.
  for (const Case& c : std::vector<Case>{
           {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {310, 615, 100, 50}},
           {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {170, 510, 100, 50}},
           {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {450, 720, 100, 50}},
           {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {170, 510, 380, 260}},  // stretched, inset
           {{0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 60}, {160, 725, 400, 60}},      // a top bar
       }) {
    // One child serves all cases. Each pass sets every value that decides its rect, so nothing
    // carries over from the case before.
    child->SetAnchors(c.anchorMin, c.anchorMax);
    child->SetPivot(c.pivot);
    child->SetSizeDelta(c.size);
    child->SetAnchoredPosition(c.position);
    Vec3 corners[4];
    child->GetWorldCorners(corners);
    const Rect got = Rect::MinMax(corners[0].x, corners[0].y, corners[2].x, corners[2].y);
    EXPECT_NEAR(got.x, c.expected.x, 1e-3f) << c.anchorMin << c.anchorMax << c.pivot;
    EXPECT_NEAR(got.y, c.expected.y, 1e-3f) << c.anchorMin << c.anchorMax << c.pivot;
    EXPECT_NEAR(got.width, c.expected.width, 1e-3f) << c.anchorMin << c.anchorMax << c.pivot;
    EXPECT_NEAR(got.height, c.expected.height, 1e-3f) << c.anchorMin << c.anchorMax << c.pivot;
  }
}

TEST_F(CanvasTest, ResizingAParentMovesAndStretchesItsChildren) {
  RectTransform* parent = UiFactory::CreateRect(scene(), "Parent", root(), {0, 0}, {400, 300});
  RectTransform* corner = UiFactory::CreateRect(scene(), "Corner", parent->transform(), {0, 0}, {20, 20});
  corner->SetAnchors({1, 0}, {1, 0});
  corner->SetAnchoredPosition({-10, 10});
  RectTransform* fill = UiFactory::CreateRect(scene(), "Fill", parent->transform(), {0, 0}, {0, 0});
  fill->SetAnchors({0, 0}, {1, 1});
  RectTransform* grandchild = UiFactory::CreateRect(scene(), "Dot", fill->transform(), {0, 0}, {4, 4});
  grandchild->SetAnchors({0, 1}, {0, 1});

  // No canvas update follows: the new size has to reach the children and the grandchild within
  // this call.
  parent->SetSizeDelta({600, 500});
  EXPECT_EQ(corner->anchoredPosition(), (Vec2{-10, 10}));
  // Local positions count from the parent's centre pivot. The bottom right anchor of the 600 x 500
  // parent is at (300, -250), and adding (-10, 10) gives (290, -240).
  EXPECT_EQ(corner->transform()->localPosition(), (Vec3{290, -240, 0}));
  EXPECT_EQ(fill->rect().size(), (Vec2{600, 500}));
  EXPECT_EQ(grandchild->transform()->localPosition(), (Vec3{-300, 250, 0}));
}

TEST_F(CanvasTest, MovingTheTransformMovesTheAnchoredPosition) {
  RectTransform* rt = UiFactory::CreateRect(scene(), "Moved", root(), {10, 20}, {50, 50});
  rt->SetAnchors({0, 0}, {0, 0});  // bottom-left corner of the screen
  // Changing the anchors keeps the anchored position, so the element itself moves on the screen.
  EXPECT_EQ(rt->anchoredPosition(), (Vec2{10, 20}));
  rt->transform()->SetPosition({100, 200, 0});  // pixels on an overlay canvas
  EXPECT_NEAR(rt->anchoredPosition().x, 100, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition().y, 200, 1e-3f);
  rt->transform()->SetLocalPosition(rt->transform()->localPosition() + Vec3{5, 0, -300});
  EXPECT_NEAR(rt->anchoredPosition().x, 105, 1e-3f);
  EXPECT_EQ(rt->anchoredPosition3D().z, -300);
  harness.Step();  // the canvas's update keeps what was moved
  EXPECT_NEAR(rt->anchoredPosition().x, 105, 1e-3f);
  rt->SetAnchoredPosition3D({1, 2, 3});
  // The anchor is the canvas's bottom left corner, at (-360, -640) from its centre, so (1, 2)
  // becomes (-359, -638). Depth passes through unchanged.
  EXPECT_EQ(rt->transform()->localPosition(), (Vec3{-359, -638, 3}));
}

TEST_F(CanvasTest, OffsetsAndParentEdgeInsetsSizeAStretchedElement) {
  RectTransform* parent = UiFactory::CreateRect(scene(), "Parent", root(), {0, 0}, {400, 300});
  RectTransform* rt = UiFactory::CreateRect(scene(), "Child", parent->transform(), {0, 0}, {0, 0});
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  // The offsets are distances from the anchored edges: 400 - 10 - 30 = 360 wide and 300 - 20 - 40
  // = 240 high.
  EXPECT_EQ(rt->rect().size(), (Vec2{360, 240}));
  EXPECT_EQ(rt->offsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(rt->offsetMax(), (Vec2{-30, -40}));
  // The parent's right edge is at 560, so an inset of 5 and a width of 50 put the child between
  // 505 and 555.
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 5, 50);
  Vec3 corners[4];
  rt->GetWorldCorners(corners);
  EXPECT_NEAR(corners[2].x, 555, 1e-3f);
  EXPECT_NEAR(corners[0].x, 505, 1e-3f);
  // The value is the resulting height, not an amount added to the anchor span as sizeDelta is.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100);
  EXPECT_NEAR(rt->rect().height, 100, 1e-3f);
}

class CameraCanvasTest : public UiTest {
 protected:
  void SetUp() override {
    // Runs first because it provides the canvas that is switched to camera mode below.
    UiTest::SetUp();
    SceneObject* eye = harness.Create("UICamera");
    // An offset and turned camera makes the tests depend on the full view transform; at the
    // origin, facing straight ahead, a missing rotation or translation could go unnoticed.
    eye->transform()->SetPosition({1, 2, 3});
    eye->transform()->SetEulerAngles({0, 30, 0});
    camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 60;
    canvas->renderMode = CanvasRenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    canvas->planeDistance = 10;
    canvas->UpdateCanvas();
  }
  Camera* camera = nullptr;
};

TEST_F(CameraCanvasTest, ACameraCanvasCoversTheViewOnItsPlane) {
  RectTransform* rt = UiFactory::CreateRect(scene(), "Dot", root(), {100, -50}, {20, 20});
  UiFactory::CreateImage(scene(), "Img", rt->transform(), {0, 0}, {20, 20});
  canvas->UpdateCanvas();
  // The element's pivot shows at the pixel its canvas position says.
  const Vec3 screen = camera->WorldToScreenPoint(rt->transform()->position());
  EXPECT_NEAR(screen.x, 460, 1e-2f);
  EXPECT_NEAR(screen.y, 590, 1e-2f);
  // Depth equals planeDistance, although the camera is turned and the element is off centre.
  EXPECT_NEAR(screen.z, 10, 1e-3f);

  // The draw list's canvas space is pixels, placed in the world by canvasToWorld.
  UiDrawList list;
  canvas->BuildUiDrawList(list);
  ASSERT_EQ(list.canvases.size(), 1u);
  EXPECT_EQ(list.canvases[0].camera, camera);
  ASSERT_EQ(list.canvases[0].quads.size(), 1u);
  // Quad corners are in pixels, so they need canvasToWorld before the camera can project them. The
  // 20 x 20 image around (460, 590) starts at (450, 580).
  const Vec3 cornerWorld = list.canvases[0].canvasToWorld.MultiplyPoint3x4(list.canvases[0].quads[0].corners[0]);
  const Vec3 cornerScreen = camera->WorldToScreenPoint(cornerWorld);
  EXPECT_NEAR(cornerScreen.x, 450, 1e-2f);
  EXPECT_NEAR(cornerScreen.y, 580, 1e-2f);

  // The ray cast and the screen-to-rect conversion agree with the projection.
  EXPECT_EQ(ui.RaycastAll({455, 585}).size(), 1u);
  // Five pixels left of the image's edge at 450, so nothing is hit.
  EXPECT_TRUE(ui.RaycastAll({445, 585}).empty());
  Vec2 local;
  // Five pixels right of the pivot at (460, 590), hence (5, 0) in the element's own space.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {465, 590}, local));
  EXPECT_NEAR(local.x, 5, 1e-2f);
  EXPECT_NEAR(local.y, 0, 1e-2f);
}

TEST_F(CameraCanvasTest, ADepthOffsetShowsThroughThePerspectiveCamera) {
  RectTransform* near = UiFactory::CreateRect(scene(), "Near", root(), {200, 0}, {20, 20});
  near->SetAnchoredPosition3D({200, 0, -300});  // toward the camera
  canvas->UpdateCanvas();
  const Vec3 screen = camera->WorldToScreenPoint(near->transform()->position());
  // On the plane the element would show at 360 + 200 = 560. At a smaller depth d the offset grows
  // to 200 * 10 / d.
  EXPECT_GT(screen.x, 560 + 1);  // farther from the centre than on the plane
  EXPECT_LT(screen.z, 10);
  UiFactory::CreateImage(scene(), "Img", near->transform(), {0, 0}, {20, 20});
  // The ray has to meet the element at its own depth, at the point where perspective shows it.
  EXPECT_EQ(ui.RaycastAll({screen.x, screen.y}).size(), 1u);
}

}  // namespace
}  // namespace kp
