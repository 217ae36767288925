/*
 * Converts between UTF-8 and code points, and splits label text into characters that each carry a
 * colour. ParseRichText walks the bytes once, keeps the open colour tags on a stack and gives each
 * decoded character the colour on top. DecodeOne does the decoding for both it and DecodeUtf8, and
 * moves the index forward on every path, which is what ends their loops.
 */
#include "platform/ui/RichText.h"

#include <array>
#include <cstdint>
#include <utility>

namespace kp {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at text[i], advancing i.
char32_t DecodeOne(std::string_view text, size_t& i) {
  // char may be signed; without the cast a byte above 0x7F could turn negative and pass for ASCII
  // in the tests below.
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // The sequence runs past the end of the text. Just the lead byte is consumed, so the bytes after
  // it are decoded on their own.
  if (i + static_cast<size_t>(extra) >= text.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const uint8_t b = byte(i + static_cast<size_t>(k));
    // Skipping the lead byte alone keeps the byte that broke the sequence, which may be an
    // ordinary character such as '<'.
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    // Each continuation byte adds six bits: C3 A9 starts at 3 and becomes 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  i += static_cast<size_t>(extra) + 1;
  // Rejects overlong forms, surrogates and values beyond Unicode. C0 80 decodes to 0, below the
  // two-byte minimum 0x80, and yields one replacement for the whole sequence.
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseColorValue(std::string_view v, Color& out) {
  if (!v.empty() && v.front() == '#') {
    v.remove_prefix(1);
    if (v.size() != 6 && v.size() != 8) return false;
    // Alpha starts at 1, so the six-digit form is opaque. out is not written until every digit has
    // been checked.
    float channels[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < v.size() / 2; ++k) {
      const int hi = Hex(v[k * 2]);
      const int lo = Hex(v[k * 2 + 1]);
      if (hi < 0 || lo < 0) return false;
      channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
  }
  static constexpr std::array<std::pair<std::string_view, Color>, 13> kNames{{
      {"white", Color::white},
      {"black", Color::black},
      {"red", Color::red},
      {"green", {0, 0.5f, 0, 1}},
      {"blue", Color::blue},
      {"yellow", {1, 1, 0, 1}},
      {"cyan", Color::cyan},
      {"magenta", Color::magenta},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"orange", {1, 0.647f, 0, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},
      {"brown", {0.647f, 0.165f, 0.165f, 1}},
  }};
  for (const auto& [name, color] : kNames) {
    // Names match exactly, so "Red" is not recognised and its tag is shown as text.
    if (v == name) {
      out = color;
      return true;
    }
  }
  return false;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) out.push_back(DecodeOne(text, i));
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    // Values UTF-8 cannot carry are swapped for the replacement character before the length is
    // chosen.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::vector<StyledChar> ParseRichText(std::string_view text, Color base, bool rich) {
  std::vector<StyledChar> out;
  out.reserve(text.size());
  std::vector<Color> stack{base};
  for (size_t i = 0; i < text.size();) {
    if (rich && text[i] == '<') {
      const size_t close = text.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        // The base colour at the bottom of the stack is not popped, so a closing tag with nothing
        // open falls through and is shown as written.
        if (tag == "/color" && stack.size() > 1) {
          stack.pop_back();
          i = close + 1;
          continue;
        }
        Color c;
        if (tag.substr(0, 6) == "color=" && ParseColorValue(tag.substr(6), c)) {
          // Alpha is scaled by the base, not by the enclosing tag: 0.5 in a label at 0.5 gives
          // 0.25 at any nesting depth.
          c.a *= base.a;
          stack.push_back(c);
          i = close + 1;
          continue;
        }
      }
    }
    // A '<' that opens no valid tag is emitted alone and scanning resumes right after it, so in
    // "<b<color=red>" the colour tag still takes effect.
    out.push_back({DecodeOne(text, i), stack.back()});
  }
  return out;
}

}  // namespace kp
