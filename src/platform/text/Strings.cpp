/*
 * Small helpers on byte strings that keep no state. Split and Replace scan with find and a moving
 * start index, copying the stretches between matches. Only Utf16Length interprets the bytes as
 * UTF-8; the others compare plain bytes. Trim returns a view into the caller's text, while the
 * other text-producing functions return new strings.
 */
#include "platform/text/Strings.h"

namespace kp {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is added even when empty. After a trailing
            // separator start equals the size, which substr still accepts.
            pieces.emplace_back(text.substr(start));
            return pieces;
        }
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string Join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The separator goes before each piece but the first, so an empty list gives "" and a
        // single piece stands alone.
        if (i > 0) out.append(separator);
        out.append(pieces[i]);
    }
    return out;
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
    // An empty needle is found at start every time and start would never advance, so the loop
    // would not end.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (true) {
        size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        out.append(text.substr(start, at - start));
        out.append(to);
        // The search resumes after the match in the source text, so inserted text is not searched
        // again: "aaa" with "aa" to "b" gives "ba".
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

// The result points into text's storage, which must outlive it. Text made only of white space
// gives an empty view.
std::string_view Trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

int Utf16Length(std::string_view utf8) {
    int units = 0;
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        size_t length;
        // The smallest code point that needs this many bytes, used below to refuse overlong forms:
        // C0 80 decodes to 0, which is under 0x80.
        unsigned int minCode;
        unsigned int code;
        if (lead < 0x80) {
            ++units;
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            minCode = 0x80;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            minCode = 0x800;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            minCode = 0x10000;
            code = lead & 0x07;
        } else {
            ++units;  // stray continuation or invalid lead byte
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text is invalid, and its missing bytes are not
        // read.
        bool valid = i + length <= n;
        for (size_t k = 1; valid && k < length; ++k) {
            unsigned char c = static_cast<unsigned char>(utf8[i + k]);
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
            if ((c & 0xC0) != 0x80) valid = false;
            else code = (code << 6) | (c & 0x3F);
        }
        // Besides overlong forms, this refuses values past the Unicode range and surrogates, which
        // UTF-8 may not encode.
        if (valid && (code < minCode || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (!valid) {
            // Only the lead byte is consumed, so what follows is examined afresh: E2 82 and then
            // 'A' counts 3.
            ++units;
            ++i;
            continue;
        }
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

}  // namespace kp
