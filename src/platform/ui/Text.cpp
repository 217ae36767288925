/*
 * Turns a string into placed quads, one per visible glyph, plus a blinking caret. Drawing and
 * Layout run the same steps: ParseRichText yields styled characters, BreakLines cuts them into
 * index ranges, and Place gives each range its x and baseline. The preferred sizes stop before
 * placement. Line ranges are indices into the parsed characters, not into the text field, so they
 * are only valid with the same parse.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace kp {

Font& Text::activeFont() const {
  if (font) return *font;
  // Looked up once, on the first call that finds no font set, and reused by all labels after that.
  static Font& fallback = *Font::Default();
  return fallback;
}

float Text::Measure(const std::vector<StyledChar>& chars, size_t begin, size_t end) const {
  Font& f = activeFont();
  float x = 0;
  for (size_t i = begin; i < end; ++i) {
    // Kerning with the character before begin is left out, so a line is measured as if nothing
    // preceded it.
    if (i > begin) x += f.Kerning(chars[i - 1].codepoint, chars[i].codepoint);
    x += f.Advance(chars[i].codepoint);
  }
  return x * fontSize;
}

std::vector<Text::Line> Text::BreakLines(const std::vector<StyledChar>& chars, float wrap) const {
  Font& f = activeFont();
  std::vector<Line> lines;
  auto finish = [&](size_t begin, size_t end) {
    size_t trimmed = end;
    while (trimmed > begin && chars[trimmed - 1].codepoint == U' ') --trimmed;
    // The width ignores trailing spaces so that they do not shift centred or right-aligned lines,
    // while the range still keeps them for the caret.
    lines.push_back({begin, end, 0, 0, Measure(chars, begin, trimmed)});
  };
  size_t start = 0;
  size_t lastSpace = SIZE_MAX;
  float x = 0;  // width of chars [start, i)
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t cp = chars[i].codepoint;
    if (cp == U'\n') {
      finish(start, i);
      start = i + 1;
      lastSpace = SIZE_MAX;
      x = 0;
      continue;
    }
    const float step = ((i > start ? f.Kerning(chars[i - 1].codepoint, cp) : 0.0f) + f.Advance(cp)) * fontSize;
    // Spaces never force a break; they may hang past the edge. Requiring i > start leaves at least
    // one character on each wrapped piece, so a very narrow width still makes progress. The small
    // tolerance absorbs rounding when text fits exactly.
    if (cp != U' ' && i > start && x + step > wrap + 1e-3f) {
      if (lastSpace != SIZE_MAX) {
        // The space at the break belongs to neither line. With characters 10 wide and a wrap of
        // 50, "aaa bbb" breaks at the second b: the first line is [0, 3) and the next starts at 4.
        finish(start, lastSpace);
        start = lastSpace + 1;
      } else {
        finish(start, i);
        start = i;
      }
      lastSpace = SIZE_MAX;
      // Measured again because the carried-over part now begins a line; in that example x becomes
      // 20 for the two b's.
      x = Measure(chars, start, i + 1);
      continue;
    }
    if (cp == U' ') lastSpace = i;
    x += step;
  }
  // A final newline opens an empty last line, which gives the caret somewhere to stand: "a\n"
  // yields [0, 1) and [2, 2). An empty text yields no lines.
  if (start < chars.size() || (!chars.empty() && chars.back().codepoint == U'\n')) finish(start, chars.size());
  return lines;
}

float Text::BlockHeight(size_t lines) const {
  if (lines == 0) return 0;
  const Font& f = activeFont();
  // Line spacing counts only between lines, so a single line is as tall as its ascent and descent
  // together.
  return static_cast<float>(lines - 1) * f.lineHeight() * fontSize * lineSpacing + (f.ascent() - f.descent()) * fontSize;
}

float Text::wrapWidth() const {
  if (horizontalOverflow == HorizontalOverflow::Overflow) return Mathf::Infinity;
  const RectTransform* rt = rectTransform();
  return rt ? rt->rect().width : Mathf::Infinity;
}

void Text::Place(std::vector<Line>& lines, const Rect& rect) const {
  const Font& f = activeFont();
  const float glyphHeight = (f.ascent() - f.descent()) * fontSize;
  const float lineHeight = f.lineHeight() * fontSize * lineSpacing;
  if (verticalOverflow == VerticalOverflow::Truncate) {
    size_t fit = 0;
    if (rect.height + 1e-3f >= glyphHeight)
      fit = 1 + (lineHeight > 0 ? static_cast<size_t>(std::floor((rect.height - glyphHeight) / lineHeight + 1e-4f)) : lines.size());
    if (lines.size() > fit) lines.resize(fit);
  }
  const float block = BlockHeight(lines.size());
  // Uses the height left after truncation. A block taller than the rectangle makes the difference
  // negative, so middle alignment spills equally above and below.
  const float top = rect.yMax() - (rect.height - block) * VerticalFractionFromTop(alignment);
  const float h = HorizontalFraction(alignment);
  for (size_t i = 0; i < lines.size(); ++i) {
    lines[i].baseline = top - f.ascent() * fontSize - static_cast<float>(i) * lineHeight;
    lines[i].x = rect.xMin() + (rect.width - lines[i].width) * h;
  }
}

std::vector<Text::Line> Text::Layout() const {
  const auto chars = ParseRichText(text, drawColor(), richText);
  auto lines = BreakLines(chars, wrapWidth());
  const RectTransform* rt = rectTransform();
  Place(lines, rt ? rt->rect() : Rect{});
  return lines;
}

float Text::preferredWidth() const {
  const auto chars = ParseRichText(text, color, richText);
  float widest = 0;
  for (const Line& line : BreakLines(chars, Mathf::Infinity)) widest = Mathf::Max(widest, line.width);
  return widest;
}

float Text::preferredHeight() const {
  const auto chars = ParseRichText(text, color, richText);
  // Depends on the rectangle's current width when wrapping, so the width must be settled before
  // this is asked.
  return BlockHeight(BreakLines(chars, wrapWidth()).size());
}

void Text::Populate(std::vector<UiQuad>& out, const UiPopulateContext& context) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect rect = rt->rect();
  const auto chars = ParseRichText(text, drawColor(), richText);
  auto lines = BreakLines(chars, wrapWidth());
  Place(lines, rect);

  Font& f = activeFont();
  const float ppu = context.pixelsPerUnit > 0 ? context.pixelsPerUnit : 1.0f;
  // Glyphs are requested at their size on screen: fontSize 14 at 1.5 pixels per unit asks for 21,
  // and each glyph pixel then covers 14 / 21 units. Beyond the limit of 512 the quads are simply
  // scaled up.
  const int pixelSize = Mathf::Clamp(Mathf::RoundToInt(fontSize * ppu), 1, 512);
  // Glyph boxes are in pixels of pixelSize; the layout is in units of fontSize.
  const float unitsPerPixel = fontSize / static_cast<float>(pixelSize);
  for (const Line& line : lines) {
    float pen = line.x;
    for (size_t i = line.begin; i < line.end; ++i) {
      const StyledChar& c = chars[i];
      if (i > line.begin) pen += f.Kerning(chars[i - 1].codepoint, c.codepoint) * fontSize;
      const Font::Glyph& g = f.GetGlyph(c.codepoint, pixelSize);
      if (g.texture && c.color.a > 0) {
        UiQuad q;
        const float x0 = pen + g.left * unitsPerPixel;
        const float x1 = pen + g.right * unitsPerPixel;
        const float y0 = line.baseline + g.bottom * unitsPerPixel;
        const float y1 = line.baseline + g.top * unitsPerPixel;
        q.corners[0] = {x0, y0, 0};
        q.corners[1] = {x0, y1, 0};
        q.corners[2] = {x1, y1, 0};
        q.corners[3] = {x1, y0, 0};
        q.uv[0] = {g.uvMin.x, g.uvMin.y};
        q.uv[1] = {g.uvMin.x, g.uvMax.y};
        q.uv[2] = {g.uvMax.x, g.uvMax.y};
        q.uv[3] = {g.uvMax.x, g.uvMin.y};
        q.color = c.color;
        q.texture = g.texture;
        out.push_back(q);
      }
      // Advances even when no quad was emitted, so spaces and fully transparent characters still
      // take up their width.
      pen += f.Advance(c.codepoint) * fontSize;
    }
  }

  // Shown during the first half of each second of unscaled time.
  if (caretPosition >= 0 && std::fmod(context.unscaledTime, 1.0) < 0.5) {
    const auto index = static_cast<size_t>(caretPosition);
    float x = 0, baseline = 0;
    bool found = false;
    for (const Line& line : lines) {
      // The end is included so the caret can follow the last character. Where a word was split,
      // the index matches both lines and the earlier one wins.
      if (index >= line.begin && index <= line.end) {
        x = line.x + Measure(chars, line.begin, std::min(index, chars.size()));
        baseline = line.baseline;
        found = true;
        break;
      }
    }
    if (!found) {
      std::vector<Line> one{Line{}};
      Place(one, rect);
      x = one[0].x;
      baseline = one[0].baseline;
    }
    // At least one screen pixel wide, so that small text does not lose its caret.
    const float width = Mathf::Max(fontSize * 0.06f, 1.0f / ppu);
    UiQuad q;
    const float y0 = baseline + f.descent() * fontSize;
    const float y1 = baseline + f.ascent() * fontSize;
    q.corners[0] = {x, y0, 0};
    q.corners[1] = {x, y1, 0};
    q.corners[2] = {x + width, y1, 0};
    q.corners[3] = {x + width, y0, 0};
    q.color = caretColor;
    q.color.a *= drawColor().a;
    out.push_back(q);
  }
}

}  // namespace kp
