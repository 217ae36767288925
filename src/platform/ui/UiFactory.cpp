/*
 * Builds ready-made interface objects in code: each function creates scene objects, adds
 * components, links them and returns the main component. CreateRect is the common root of all but
 * the canvas, and Stretch uses it for children that follow their parent's size. Font sizes and
 * insets are computed once from the size passed in, so resizing a control later does not rescale
 * them.
 */
#include "platform/ui/UiFactory.h"

#include "platform/engine/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace kp {

namespace {
const Color kFrame{0.93f, 0.93f, 0.93f, 1};
const Color kDark{0.2f, 0.2f, 0.2f, 1};
const Color kAccent{0.25f, 0.55f, 0.95f, 1};

RectTransform* Stretch(Scene& scene, const std::string& name, Transform* parent, Vec2 inset = {}) {
  RectTransform* rt = UiFactory::CreateRect(scene, name, parent, {}, {});
  rt->SetAnchors({0, 0}, {1, 1});
  // The size is relative to the stretched anchors, so the inset is taken off twice, once per side:
  // an inset of 5 in a parent 20 high leaves 10.
  rt->SetSizeDelta(-inset * 2);
  return rt;
}
}  // namespace

Canvas* UiFactory::CreateCanvas(Scene& scene, const std::string& name, Vec2 referenceResolution,
                                CanvasRenderMode mode) {
  SceneObject* o = scene.CreateObject(name);
  // A negative index means there is no such layer, and the object then keeps the layer it was
  // created with.
  if (const int ui = scene.engine().layers().NameToLayer("UI"); ui >= 0) o->SetLayer(ui);
  o->AddComponent<RectTransform>();
  auto* canvas = o->AddComponent<Canvas>();
  canvas->renderMode = mode;
  auto* scaler = o->AddComponent<CanvasScaler>();
  scaler->referenceResolution = referenceResolution;
  scaler->matchWidthOrHeight = 0.5f;
  // Comes last, once the render mode and the scaler's settings are in place.
  canvas->UpdateCanvas();
  return canvas;
}

RectTransform* UiFactory::CreateRect(Scene& scene, const std::string& name, Transform* parent, Vec2 position,
                                     Vec2 size) {
  SceneObject* o = scene.CreateObject(name, parent);
  // Copied once at creation, so children land on the canvas's layer, but nothing here carries over
  // a later change of the parent's layer.
  if (parent) o->SetLayer(parent->gameObject()->layer());
  auto* rt = o->AddComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

Image* UiFactory::CreateImage(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                              Color color) {
  RectTransform* rt = CreateRect(scene, name, parent, position, size);
  auto* image = rt->gameObject()->AddComponent<Image>();
  image->color = color;
  return image;
}

Text* UiFactory::CreateText(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                            const std::string& text, float fontSize) {
  RectTransform* rt = CreateRect(scene, name, parent, position, size);
  auto* label = rt->gameObject()->AddComponent<Text>();
  label->text = text;
  label->fontSize = fontSize;
  // Labels do not take pointer hits, so a press on the text can reach the control behind it.
  label->raycastTarget = false;
  return label;
}

Button* UiFactory::CreateButton(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size,
                                const std::string& label) {
  Image* image = CreateImage(scene, name, parent, position, size, kFrame);
  auto* button = image->gameObject()->AddComponent<Button>();
  button->targetGraphic = image;
  RectTransform* textRect = Stretch(scene, "Text", image->transform());
  auto* text = textRect->gameObject()->AddComponent<Text>();
  text->text = label;
  // A button 40 high gets text of size 18.
  text->fontSize = size.y * 0.45f;
  text->alignment = TextAnchor::MiddleCenter;
  text->raycastTarget = false;
  return button;
}

Toggle* UiFactory::CreateToggle(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size) {
  Image* box = CreateImage(scene, name, parent, position, size, kFrame);
  auto* toggle = box->gameObject()->AddComponent<Toggle>();
  toggle->targetGraphic = box;
  // One fifth is left free on every side: a 20 by 20 box holds a 12 by 12 mark.
  RectTransform* mark = Stretch(scene, "Checkmark", box->transform(), size * 0.2f);
  auto* check = mark->gameObject()->AddComponent<Image>();
  check->color = kAccent;
  check->raycastTarget = false;
  // This link lets the toggle hide the mark, by setting its alpha multiplier to 0 while off.
  toggle->graphic = check;
  return toggle;
}

Slider* UiFactory::CreateSlider(Scene& scene, const std::string& name, Transform* parent, Vec2 position, Vec2 size) {
  RectTransform* root = CreateRect(scene, name, parent, position, size);
  // The bar takes the middle half of the height, and the fill area below uses the same inset so
  // that the two line up.
  RectTransform* background = Stretch(scene, "Background", root->transform(), {0, size.y * 0.25f});
  auto* bg = background->gameObject()->AddComponent<Image>();
  bg->color = kFrame;
  RectTransform* fillArea = Stretch(scene, "Fill Area", root->transform(), {0, size.y * 0.25f});
  RectTransform* fill = Stretch(scene, "Fill", fillArea->transform());
  auto* fillImage = fill->gameObject()->AddComponent<Image>();
  fillImage->color = kAccent;
  fillImage->raycastTarget = false;
  RectTransform* handleArea = Stretch(scene, "Handle Slide Area", root->transform());
  // The slider collapses the handle's anchors to a point along its axis and stretches them across
  // it. A size of {size.y, 0} therefore means as wide as the slider is high, and full height.
  RectTransform* handle = CreateRect(scene, "Handle", handleArea->transform(), {}, {size.y, 0});
  auto* handleImage = handle->gameObject()->AddComponent<Image>();
  handleImage->color = kDark;
  auto* slider = root->gameObject()->AddComponent<Slider>();
  slider->fillRect = fill;
  slider->handleRect = handle;
  // Set explicitly because the root object has no graphic of its own to fall back on.
  slider->targetGraphic = handleImage;
  // Run once by hand so that the fill and handle match the value straight away. It has to follow
  // the assignments above, as it skips rectangles that are not set.
  slider->OnCanvasUpdate();
  return slider;
}

InputField* UiFactory::CreateInputField(Scene& scene, const std::string& name, Transform* parent, Vec2 position,
                                        Vec2 size, const std::string& placeholder) {
  Image* box = CreateImage(scene, name, parent, position, size, kFrame);
  // For a field 30 high this leaves 6 at the left and right and 3 above and below.
  const Vec2 inset{size.y * 0.2f, size.y * 0.1f};
  RectTransform* placeRect = Stretch(scene, "Placeholder", box->transform(), inset);
  auto* place = placeRect->gameObject()->AddComponent<Text>();
  place->text = placeholder;
  place->fontSize = size.y * 0.5f;
  place->alignment = TextAnchor::MiddleLeft;
  place->color = {0.5f, 0.5f, 0.5f, 1};
  place->raycastTarget = false;
  RectTransform* textRect = Stretch(scene, "Text", box->transform(), inset);
  auto* text = textRect->gameObject()->AddComponent<Text>();
  // Inset, font size and alignment equal the placeholder's, so typed text appears exactly where
  // the hint stood.
  text->fontSize = size.y * 0.5f;
  text->alignment = TextAnchor::MiddleLeft;
  // Without wrapping, long input stays on one line instead of breaking at the box's width.
  text->horizontalOverflow = Text::HorizontalOverflow::Overflow;
  text->raycastTarget = false;
  auto* field = box->gameObject()->AddComponent<InputField>();
  field->targetGraphic = box;
  field->textComponent = text;
  field->placeholder = place;
  return field;
}

}  // namespace kp
