#pragma once

#include <string>

#include "platform/scene/AuthoredEvent.h"
#include "platform/input/InputEvent.h"
#include "platform/scene/Handle.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/Selectable.h"

namespace kp {

class Graphic;
class Text;

// A one-line text field. A click focuses it (the UI system then feeds it the
// typed text and the app shows the platform's text input); Return, a press
// anywhere else, focusing another field or disabling it ends the editing and
// raises onEndEdit with the text; Escape puts back the text it had when
// focused and ends the editing too.
class InputField : public Selectable, public IPointerClickHandler {
 public:
  // Shows the text (rich text is turned off there: what is typed shows as typed).
  Handle<Text> textComponent;
  // Shown while the text is empty.
  Handle<Graphic> placeholder;
  // Characters (not bytes) at most; 0 for no limit.
  int characterLimit = 0;

  AuthoredEvent<const std::string&> onValueChanged;
  AuthoredEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Cut to characterLimit; raises onValueChanged when the text changes.
  void SetText(const std::string& text);
  void SetTextWithoutNotify(const std::string& text);

  bool isFocused() const { return focused_; }
  // Characters before the caret.
  int caretPosition() const { return caret_; }
  void ActivateInputField();
  void DeactivateInputField();
  // One typed text or editing key; ignored unless focused.
  void ProcessTextEvent(const InputEvent& event);

  void Awake() override;
  void OnPointerClick(const PointerEventData& data) override;
  void OnDisable() override;
  void OnCanvasUpdate() override;

  static void Describe(FieldList<InputField>& f);

 private:
  void Store(std::u32string chars, bool notify);

  std::u32string chars_;
  std::string text_;
  std::string original_;
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace kp
