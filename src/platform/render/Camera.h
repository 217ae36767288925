#pragma once

#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Ray.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/render/CameraClearFlags.h"
#include "platform/render/Rect.h"
#include "platform/render/RenderFields.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Component.h"
#include "platform/scene/Layers.h"

namespace kp {

class Scene;
class Texture;

// A camera at its object's pose, looking along its forward (+z).
//
// Spaces used by the projection functions:
// - screen: pixels of the screen (or of targetTexture), origin bottom-left;
//   z is the distance in world units in front of the camera, along its forward;
// - viewport: the camera's rect normalised, (0, 0) bottom-left, (1, 1) top-right,
//   z as in screen space.
// Every camera whose object is active and which is enabled draws each frame in
// increasing depth, except cameras with a targetTexture: those draw only when
// Render() is called.
class Camera : public Component {
 public:
  // --- Authored. ---
  float fieldOfView = 60;  // full vertical angle, degrees (perspective)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half of the view's height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // Objects on layers outside the mask are not drawn by this camera.
  LayerMask cullingMask = kAllLayers;
  float depth = 0;
  // The part of the screen (or target) drawn to, normalised.
  Rect rect{0, 0, 1, 1};
  // Whether the render settings' fog covers this camera's view (an interface's
  // camera usually goes without).
  bool fog = true;
  // When set, Render() draws into this texture's pixels (its size is the frame).
  std::shared_ptr<Texture> targetTexture;

  // --- Projection. ---
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // screen.z is the distance in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the screen point (z ignored).
  Ray ScreenPointToRay(Vec3 screen) const;
  Ray ScreenPointToRay(Vec2 screen) const { return ScreenPointToRay(Vec3{screen.x, screen.y, 0}); }
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Ray ViewportPointToRay(Vec3 viewport) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;

  // World to view space (left-handed, the camera looking along +z); the object's
  // scale is ignored.
  Mat4 worldToCameraMatrix() const;
  Mat4 cameraToWorldMatrix() const;
  // View to OpenGL clip space for this camera's aspect.
  Mat4 projectionMatrix() const;
  // projectionMatrix() * worldToCameraMatrix().
  Mat4 viewProjectionMatrix() const;

  // Width and height in pixels of what the camera draws to (targetTexture or the screen).
  Vec2 targetSize() const;
  // The camera's rect in pixels of its target.
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  // pixelWidth / pixelHeight (1 for an empty rect).
  float aspect() const;

  // Draws this camera now, once: into targetTexture when it has one (its pixels
  // are read back, ready to sample or save), otherwise over the current frame.
  // Main thread, outside the render pass. False (nothing drawn) without a render
  // system that has a device.
  bool Render();

  // The first enabled camera tagged "MainCamera" on an active object (the scene's
  // persistent objects included), or null.
  static Camera* FindMain(const Scene& scene);
  // Every enabled camera on an active object, in increasing depth (ties in scene order).
  static std::vector<Camera*> AllCameras(const Scene& scene);

  static void Describe(FieldList<Camera>& f) {
    f.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Field("rect", &Camera::rect)
        .Field("fog", &Camera::fog)
        .Field("targetTexture", &Camera::targetTexture);
  }
};

}  // namespace kp
