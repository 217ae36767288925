#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

namespace kp {

// A character of a label with the colour it is drawn in.
struct StyledChar {
  char32_t codepoint = 0;
  Color color;
};

// Decodes UTF-8 (a malformed byte becomes U+FFFD). With `rich`, colour tags
// are read: <color=#rrggbb>, <color=#rrggbbaa> or <color=name> (white, black,
// red, green, blue, yellow, cyan, magenta, grey, gray, orange, purple, brown)
// up to the matching </color>; tags nest. A tag's alpha is multiplied by the
// base colour's, so fading a label fades its coloured parts too. Anything that
// is not a well-formed colour tag is shown as written.
std::vector<StyledChar> ParseRichText(std::string_view text, Color base, bool rich);

// UTF-8 helpers shared by text input.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace kp
