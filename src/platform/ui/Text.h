#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/ILayoutElement.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/UiAssets.h"

namespace kp {

class Font;

// A label. Lines break at spaces to fit the rectangle's width (a word longer
// than the width breaks between characters) and at '\n'. With richText,
// colour tags colour parts of it (see RichText.h).
class Text : public Graphic, public ILayoutElement {
 public:
  enum class HorizontalOverflow { Wrap, Overflow };
  enum class VerticalOverflow { Truncate, Overflow };
  friend constexpr std::array<EnumName<HorizontalOverflow>, 2> EnumNames(HorizontalOverflow) {
    return {{{"Wrap", HorizontalOverflow::Wrap}, {"Overflow", HorizontalOverflow::Overflow}}};
  }
  friend constexpr std::array<EnumName<VerticalOverflow>, 2> EnumNames(VerticalOverflow) {
    return {{{"Truncate", VerticalOverflow::Truncate}, {"Overflow", VerticalOverflow::Overflow}}};
  }

  Text() { color = Color{50.0f / 255, 50.0f / 255, 50.0f / 255, 1}; }

  std::string text;
  // Null: the default font.
  std::shared_ptr<Font> font;
  // Em size in canvas units.
  float fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  // Multiplies the font's line height.
  float lineSpacing = 1;
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  // Truncate drops the lines that do not fit the rectangle's height.
  VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;

  // --- Run time: a text field's caret, drawn before that character (-1 none). ---
  int caretPosition = -1;
  Color caretColor{50.0f / 255, 50.0f / 255, 50.0f / 255, 1};

  // The font in use (the default when none is set).
  Font& activeFont() const;

  // One laid-out line: characters [begin, end) of the styled text, where the
  // line starts and how wide it is (trailing spaces left out).
  struct Line {
    size_t begin = 0;
    size_t end = 0;
    float x = 0;
    float baseline = 0;
    float width = 0;
  };
  // Lines placed in the rect (own space), as drawn.
  std::vector<Line> Layout() const;

  void Populate(std::vector<UiQuad>& out, const UiPopulateContext& context) override;

  // ILayoutElement: the width without wrapping, the height wrapped to the current width.
  float minWidth() const override { return 0; }
  float preferredWidth() const override;
  float minHeight() const override { return 0; }
  float preferredHeight() const override;

  static void Describe(FieldList<Text>& f) {
    f.Inherit<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("richText", &Text::richText)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("verticalOverflow", &Text::verticalOverflow);
  }

 private:
  // Breaks `chars` into lines no wider than wrapWidth (unplaced: x, baseline 0).
  std::vector<Line> BreakLines(const std::vector<StyledChar>& chars, float wrapWidth) const;
  float Measure(const std::vector<StyledChar>& chars, size_t begin, size_t end) const;
  // Places the lines in `rect` as the alignment says (and truncates them).
  void Place(std::vector<Line>& lines, const Rect& rect) const;
  float BlockHeight(size_t lines) const;
  float wrapWidth() const;
};

}  // namespace kp
