#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/math/ApproxMatchers.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using testing::Vec3Near;

// A camera in a scene with a null renderer of a known screen size.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : render_(h_.engine()) {
    render_.SetScreenSize(800, 600);
    h_.engine().AddSystem(&render_);
    camera_ = h_.Create("Camera")->AddComponent<Camera>();
  }
  ~CameraTest() override { h_.engine().RemoveSystem(&render_); }

  Harness h_;
  RenderSystem render_;
  Camera* camera_;
};

struct Pose {
  const char* name;
  Vec3 position;
  Vec3 euler;
  bool orthographic;
  Rect rect;
};

const Pose kPoses[] = {
    {"perspective at origin", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 1, 1}},
    {"perspective moved and turned", {3, 2, -7}, {20, -35, 10}, false, {0, 0, 1, 1}},
    {"perspective in a corner viewport", {1, 5, -2}, {40, 70, 0}, false, {0.5f, 0.25f, 0.5f, 0.5f}},
    {"orthographic turned", {-4, 1, 3}, {-15, 120, 5}, true, {0, 0, 1, 1}},
    {"orthographic in a strip viewport", {0, 10, 0}, {90, 0, 0}, true, {0.1f, 0, 0.3f, 1}},
};

TEST_F(CameraTest, WorldToScreenAndBackRoundTripForEveryPose) {
  const Vec3 points[] = {{0.3f, -0.4f, 6}, {-2, 1.5f, 12}, {4, 3, 30}, {0, 0, 1}};
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(pose.name);
    camera_->transform()->SetPosition(pose.position);
    camera_->transform()->SetEulerAngles(pose.euler);
    camera_->orthographic = pose.orthographic;
    camera_->orthographicSize = 7;
    camera_->rect = pose.rect;
    for (Vec3 local : points) {
      // Points placed in front of the camera, in its own frame.
      const Vec3 world = camera_->transform()->TransformPoint(local);
      const Vec3 screen = camera_->WorldToScreenPoint(world);
      EXPECT_NEAR(screen.z, local.z, 1e-3f) << "screen z is the distance in front of the camera";
      EXPECT_PRED_FORMAT3(Vec3Near, camera_->ScreenToWorldPoint(screen), world, 2e-3f);

      // The ray through that screen point passes through the world point.
      const Ray ray = camera_->ScreenPointToRay(screen);
      const float along = Vec3::Dot(world - ray.origin, ray.direction);
      EXPECT_GT(along, 0);
      EXPECT_PRED_FORMAT3(Vec3Near, ray.GetPoint(along), world, 2e-3f);
    }
  }
}

TEST_F(CameraTest, KnownProjectionsOfAPerspectiveCamera) {
  camera_->fieldOfView = 90;  // tan(45) = 1: the view spans +-z vertically at distance z
  camera_->transform()->SetPosition({0, 0, -10});
  // The centre of the screen is straight ahead.
  EXPECT_PRED_FORMAT3(Vec3Near, camera_->WorldToScreenPoint({0, 0, 0}), (Vec3{400, 300, 10}), 1e-3f);
  // The top edge at distance 10 is 10 units up; right edge 10 * aspect units right.
  EXPECT_PRED_FORMAT3(Vec3Near, camera_->WorldToScreenPoint({0, 10, 0}), (Vec3{400, 600, 10}), 1e-2f);
  EXPECT_PRED_FORMAT3(Vec3Near, camera_->WorldToScreenPoint({10 * 800.0f / 600.0f, 0, 0}), (Vec3{800, 300, 10}),
                      1e-2f);
  // Left-handed: +x is to the right of the screen, the origin of pixels bottom-left.
  EXPECT_LT(camera_->WorldToScreenPoint({-1, -1, 0}).x, 400);
  EXPECT_LT(camera_->WorldToScreenPoint({-1, -1, 0}).y, 300);
  // A point behind the camera has a negative distance.
  EXPECT_LT(camera_->WorldToScreenPoint({0, 0, -20}).z, 0);
  // The ray through the centre starts on the near plane and looks forward.
  const Ray centre = camera_->ScreenPointToRay(Vec2{400, 300});
  EXPECT_PRED_FORMAT3(Vec3Near, centre.origin, (Vec3{0, 0, -10 + camera_->nearClipPlane}), 1e-4f);
  EXPECT_PRED_FORMAT3(Vec3Near, centre.direction, Vec3::forward, 1e-5f);
}

TEST_F(CameraTest, ViewportAndTargetSizeDecideThePixels) {
  camera_->rect = {0.25f, 0.5f, 0.5f, 0.5f};
  EXPECT_EQ(camera_->pixelRect(), (Rect{200, 300, 400, 300}));
  EXPECT_FLOAT_EQ(camera_->aspect(), 400.0f / 300.0f);
  // The centre of the world view lands in the centre of the viewport.
  camera_->transform()->SetPosition({0, 0, -5});
  EXPECT_PRED_FORMAT3(Vec3Near, camera_->WorldToScreenPoint({0, 0, 0}), (Vec3{400, 450, 5}), 1e-3f);
  // A target texture replaces the screen.
  camera_->targetTexture = std::make_shared<Texture>(128, 64);
  EXPECT_EQ(camera_->pixelRect(), (Rect{32, 32, 64, 32}));
  // Screen size changes are seen at once.
  camera_->targetTexture = nullptr;
  render_.SetScreenSize(1000, 1000);
  EXPECT_EQ(camera_->pixelWidth(), 500);
}

TEST_F(CameraTest, ScaleOfTheCameraObjectDoesNotDistortTheView) {
  camera_->transform()->SetPosition({1, 2, 3});
  const Vec3 before = camera_->WorldToScreenPoint({2, 3, 10});
  camera_->transform()->SetLocalScale({3, 0.5f, 2});
  EXPECT_PRED_FORMAT3(Vec3Near, camera_->WorldToScreenPoint({2, 3, 10}), before, 1e-3f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCameraAndAllAreOrderedByDepth) {
  EXPECT_EQ(Camera::FindMain(h_.scene()), nullptr);
  SceneObject* mainObject = h_.Create("Main");
  auto* main = mainObject->AddComponent<Camera>();
  mainObject->SetTag("MainCamera");
  main->depth = -1;
  auto* ui = h_.Create("UI")->AddComponent<Camera>();
  ui->depth = 5;
  EXPECT_EQ(Camera::FindMain(h_.scene()), main);
  EXPECT_EQ(Camera::AllCameras(h_.scene()), (std::vector<Camera*>{main, camera_, ui}));
  main->SetEnabled(false);
  EXPECT_EQ(Camera::FindMain(h_.scene()), nullptr);
  EXPECT_EQ(Camera::AllCameras(h_.scene()), (std::vector<Camera*>{camera_, ui}));
  main->SetEnabled(true);
  mainObject->SetActive(false);
  EXPECT_EQ(Camera::FindMain(h_.scene()), nullptr);
}

TEST(CameraWithoutRenderer, UsesThePortraitDefaultScreenAndCannotRender) {
  Harness h;
  auto* camera = h.Create("Camera")->AddComponent<Camera>();
  EXPECT_EQ(camera->pixelRect(), (Rect{0, 0, 720, 1280}));
  EXPECT_FALSE(camera->Render());
}

}  // namespace
}  // namespace kp
