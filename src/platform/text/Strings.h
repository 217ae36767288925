#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kp {

// Splits at every separator, keeping empty pieces: "a,b," -> {"a", "b", ""},
// "" -> {""}.
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& pieces, std::string_view separator);

// ASCII letters only; other bytes (UTF-8 included) pass through.
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);

// Every non-overlapping occurrence of from, left to right. An empty from
// changes nothing.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

bool Contains(std::string_view text, std::string_view part);
bool Contains(std::string_view text, char c);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// Without leading and trailing ASCII white space.
std::string_view Trim(std::string_view text);

// The length the UTF-8 text has in UTF-16 code units: characters beyond the
// basic plane (4-byte sequences) count 2. Each malformed byte counts 1, as
// the replacement character it decodes to.
int Utf16Length(std::string_view utf8);

}  // namespace kp
