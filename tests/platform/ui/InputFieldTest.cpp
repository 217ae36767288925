/*
 * Drives a text field with scripted taps, typing and keys, then checks its text, caret, focus and
 * what its listeners were told. SetUp hooks two listeners that append to the fixture's vectors, so
 * a test compares the whole sequence of calls and would notice a missing or doubled one. Script
 * calls queue input and harness.Step plays it back frame by frame, so each step count has to cover
 * the events queued before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace kp {
namespace {

class InputFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    field = UiFactory::CreateInputField(scene(), "Name", root(), {0, 0}, {400, 80}, "Your name");
    field->onEndEdit.Add([this](const std::string& s) { ends.push_back(s); });
    field->onValueChanged.Add([this](const std::string& s) { values.push_back(s); });
  }
  InputField* field = nullptr;
  std::vector<std::string> ends;
  std::vector<std::string> values;
};

TEST_F(InputFieldTest, TypingThenReturnEndsTheEditWithTheText) {
  Tap(kCenter);
  ASSERT_TRUE(field->isFocused());
  EXPECT_TRUE(input.textInputActive());  // the app turns the platform's text input on
  script.Type("An").Type("n").Key(TextKey::Return);
  harness.Step(3);
  EXPECT_FALSE(field->isFocused());
  EXPECT_FALSE(input.textInputActive());
  EXPECT_EQ(field->text(), "Ann");
  EXPECT_EQ(ends, (std::vector<std::string>{"Ann"}));
  EXPECT_EQ(values, (std::vector<std::string>{"An", "Ann"}));

  harness.Step();
  EXPECT_EQ(field->textComponent->text, "Ann");
  EXPECT_FALSE(field->placeholder->enabled());
  script.Type("ignored");  // not focused any more
  harness.Step();
  EXPECT_EQ(field->text(), "Ann");
}

TEST_F(InputFieldTest, ThePressElsewhereEndsTheEdit) {
  Tap(kCenter);
  script.Type("Bob");
  harness.Step();
  Tap({50, 50});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"Bob"}));
}

TEST_F(InputFieldTest, TheLengthLimitCountsCharactersNotBytes) {
  // The two accented letters take two bytes each, so a byte limit would cut the word short. The
  // limit holds for typing, where "x" is dropped, and for SetText.
  field->characterLimit = 4;
  Tap(kCenter);
  script.Type("\xc3\xa9t\xc3\xa9s").Type("x");  // "étés": 4 characters, 6 bytes
  harness.Step(2);
  EXPECT_EQ(field->text(), "\xc3\xa9t\xc3\xa9s");
  field->SetText("abcdefgh");
  EXPECT_EQ(field->text(), "abcd");
}

TEST_F(InputFieldTest, EditingKeysMoveTheCaretAndDelete) {
  Tap(kCenter);
  // The caret goes 4, 3, then Backspace removes "c" (caret 2), and Delete at the start removes
  // "a", leaving "bd".
  script.Type("abcd").Key(TextKey::Left).Key(TextKey::Backspace).Key(TextKey::Home).Key(TextKey::Delete);
  script.Type("X").Key(TextKey::End).Type("!");
  harness.Step(8);
  EXPECT_EQ(field->text(), "Xbd!");
  EXPECT_EQ(field->caretPosition(), 4);
  harness.Step();
  EXPECT_EQ(field->textComponent->caretPosition, 4);
  script.Type("\n\t");  // control characters are not typed
  harness.Step();
  EXPECT_EQ(field->text(), "Xbd!");
}

TEST_F(InputFieldTest, EscapePutsBackTheTextItHadWhenFocused) {
  field->SetTextWithoutNotify("Old");
  Tap(kCenter);
  script.Type("er").Key(TextKey::Escape);
  harness.Step(2);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->text(), "Old");
  // Cancelling still ends the edit, so the listener hears the restored text and not "Older".
  EXPECT_EQ(ends, (std::vector<std::string>{"Old"}));
}

TEST_F(InputFieldTest, FocusMovesBetweenFieldsAndANonInteractableFieldTakesNone) {
  InputField* other = UiFactory::CreateInputField(scene(), "Other", root(), {0, 200}, {400, 80}, "");
  Tap(kCenter);
  script.Type("one");
  harness.Step();
  // One tap both ends the first field's edit and focuses the second.
  Tap(kCenter + Vec2{0, 200});
  EXPECT_TRUE(other->isFocused());
  EXPECT_EQ(ui.focusedField(), other);
  EXPECT_EQ(ends, (std::vector<std::string>{"one"}));

  other->gameObject()->SetActive(false);  // disabling ends its edit
  EXPECT_EQ(ui.focusedField(), nullptr);
  field->interactable = false;
  Tap(kCenter);
  EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace kp
