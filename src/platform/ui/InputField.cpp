/*
 * Holds a field's text twice, as code points for caret and limit arithmetic and as UTF-8 for
 * callers, and copies it to the display on each canvas update. Typed and set text alike pass
 * through Store, which keeps both forms, the limit and the caret in step. Activation saves the
 * text for Escape, events then edit it, and deactivation gives up the focus and raises onEndEdit.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace kp {

void InputField::Store(std::u32string chars, bool notify) {
  if (characterLimit > 0 && chars.size() > static_cast<size_t>(characterLimit))
    chars.resize(static_cast<size_t>(characterLimit));
  // Compared after the cut: with a limit of 3, storing "abcd" over "abc" is no change and raises
  // nothing.
  const bool changed = chars != chars_;
  chars_ = std::move(chars);
  text_ = EncodeUtf8(chars_);
  caret_ = std::clamp(caret_, 0, static_cast<int>(chars_.size()));
  // Raised last, so a listener that reads the text or caret finds both up to date.
  if (changed && notify) onValueChanged.Raise(text_);
}

void InputField::SetText(const std::string& text) { Store(DecodeUtf8(text), true); }

void InputField::SetTextWithoutNotify(const std::string& text) { Store(DecodeUtf8(text), false); }

void InputField::ActivateInputField() {
  if (focused_ || !isActiveAndEnabled()) return;
  focused_ = true;
  original_ = text_;
  caret_ = static_cast<int>(chars_.size());
  if (engine())
    if (UiSystem* ui = UiSystem::Of(*engine())) ui->SetFocusedField(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the calls below, so a nested call from one of them returns at once and
  // onEndEdit is not raised twice.
  focused_ = false;
  // Another field may have taken the focus already, and then it must keep it.
  if (engine())
    if (UiSystem* ui = UiSystem::Of(*engine()); ui && ui->focusedField() == this) ui->SetFocusedField(nullptr);
  onEndEdit.Raise(text_);
}

void InputField::ProcessTextEvent(const InputEvent& e) {
  if (!focused_) return;
  std::u32string chars = chars_;
  const auto caret = static_cast<size_t>(caret_);
  if (e.type == InputEvent::Type::Text) {
    std::u32string typed;
    for (char32_t c : DecodeUtf8(e.text))
      if (c >= 0x20 && c != 0x7F) typed.push_back(c);
    // Trimming the typed part first protects the text after the caret. With limit 5, "abcd" and
    // the caret at 1, typing "xyz" gives "axbcd"; Store's own cut would have left "axyzb".
    if (characterLimit > 0) {
      const size_t room = static_cast<size_t>(characterLimit) > chars.size() ? characterLimit - chars.size() : 0;
      if (typed.size() > room) typed.resize(room);
    }
    chars.insert(caret, typed);
    caret_ += static_cast<int>(typed.size());
    Store(std::move(chars), true);
    return;
  }
  if (e.type != InputEvent::Type::Key) return;
  switch (e.key) {
    case TextKey::Backspace:
      if (caret > 0) {
        chars.erase(caret - 1, 1);
        // Moved before Store, which clamps the caret to the shorter text. At the end of "abc",
        // storing first would clamp 3 to 2 and the decrement would then leave 1.
        --caret_;
        Store(std::move(chars), true);
      }
      break;
    case TextKey::Delete:
      if (caret < chars.size()) {
        chars.erase(caret, 1);
        Store(std::move(chars), true);
      }
      break;
    case TextKey::Left:
      caret_ = std::max(caret_ - 1, 0);
      break;
    case TextKey::Right:
      caret_ = std::min(caret_ + 1, static_cast<int>(chars_.size()));
      break;
    case TextKey::Home:
      caret_ = 0;
      break;
    case TextKey::End:
      caret_ = static_cast<int>(chars_.size());
      break;
    case TextKey::Escape:
      Store(DecodeUtf8(original_), true);
      DeactivateInputField();
      break;
    case TextKey::Return:
      DeactivateInputField();
      break;
  }
}

// The authored (or copied) text arrives in text_ alone.
void InputField::Awake() { Store(DecodeUtf8(text_), false); }

void InputField::OnPointerClick(const PointerEventData& /*data*/) {
  if (isActiveAndEnabled() && IsInteractable()) ActivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::OnCanvasUpdate() {
  Selectable::OnCanvasUpdate();
  if (Text* t = textComponent.get()) {
    t->richText = false;
    t->text = text_;
    t->caretPosition = focused_ ? caret_ : -1;
  }
  // Depends on the text alone, so a focused but empty field still shows it.
  if (Graphic* p = placeholder.get()) p->SetEnabled(chars_.empty());
}

void InputField::Describe(FieldList<InputField>& f) {
  f.Inherit<Selectable>()
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("text", &InputField::text_)
      .Field("onValueChanged", &InputField::onValueChanged)
      .Field("onEndEdit", &InputField::onEndEdit);
}

}  // namespace kp
