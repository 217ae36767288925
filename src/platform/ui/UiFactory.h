#pragma once

#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/ui/CanvasRenderMode.h"

namespace kp {

class Button;
class Canvas;
class Image;
class InputField;
class RectTransform;
class Scene;
class Slider;
class Text;
class Toggle;
class Transform;

// Interface elements built in code with plain looks (a demo, tests, debug
// tools; the game's screens come from scene files). Every element is centred
// on its parent's centre at `position` with `size`, in canvas units.
namespace UiFactory {
// A root canvas with a CanvasScaler for that reference resolution (portrait
// by default, matching width to height half way).
Canvas* CreateCanvas(Scene& scene, const std::string& name, Vec2 referenceResolution = {1080, 1920},
                     CanvasRenderMode mode = CanvasRenderMode::ScreenSpaceOverlay);
RectTransform* CreateRect(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size);
Image* CreateImage(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                   Color color = Color::white);
Text* CreateText(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                 const std::string& text, float fontSize = 40);
// An image with a centred label child named "Text".
Button* CreateButton(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                     const std::string& label);
// A box with a checkmark child named "Checkmark".
Toggle* CreateToggle(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size);
// A background bar, a fill area with its fill, and a handle.
Slider* CreateSlider(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size);
// A box with a placeholder and a text child.
InputField* CreateInputField(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                             const std::string& placeholder);
}  // namespace UiFactory

}  // namespace kp
