/*
 * Converts input recordings to and from a line-based text form and saves or loads them as files.
 * ToText joins the lines that FormatLine makes. FromText cuts the text into lines, and ParseLine
 * splits each into fields and checks them, returning its complaint as a string that FromText logs
 * with the source name and line number. The writing and parsing halves must change together, or
 * saved recordings no longer read back.
 */
#include "platform/input/InputRecording.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/core.h>

#include "platform/log/Log.h"

namespace kp {

namespace {

constexpr std::string_view kHeader = "knifepath-input 1";

// Escapes every byte except printable ASCII other than '%', so typed text holds no space or
// newline and stays one field of one line. It works on bytes, not characters: "a b" becomes
// "a%20b", and a two-byte UTF-8 letter becomes two escapes.
std::string PercentEncode(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c > 0x20 && c < 0x7f && c != '%')
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reverses PercentEncode, accepting hex digits in either case. On false, out holds whatever was
// decoded before the bad escape.
bool PercentDecode(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more characters: "%41" passes with i = 0 and size 3, while "%4" fails
    // with size 2.
    if (i + 2 >= text.size()) return false;
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Splits on single spaces; the fields of a line never contain one.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= line.size()) {
    const size_t end = line.find(' ', start);
    const size_t stop = end == std::string_view::npos ? line.size() : end;
    // Empty pieces are dropped, so leading, trailing or doubled spaces add no fields.
    if (stop > start) out.push_back(line.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// Succeeds when the whole field is a number that fits T. The end pointer check turns down "12x",
// where from_chars would stop at the 'x' and still report success.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// Empty string on success, else what is wrong with the line.
std::string ParseLine(std::string_view line, InputRecording::Entry& entry) {
  // A failed parse may leave entry partly filled, with the frame set but no event, so the caller
  // must discard it.
  const auto f = Fields(line);
  if (f.size() < 2) return "expected '<frame> <P|T|K> ...'";
  if (!ParseNumber(f[0], entry.frame) || entry.frame < 0) return "the frame is not a whole number >= 0";
  if (f[1] == "P") {
    int down = 0;
    float x = 0, y = 0;
    if (f.size() != 5 || !ParseNumber(f[2], down) || (down != 0 && down != 1) || !ParseNumber(f[3], x) ||
        !ParseNumber(f[4], y))
      return "expected '<frame> P <0|1> <x> <y>'";
    entry.event = InputEvent::Pointer(down == 1, {x, y});
    return {};
  }
  if (f[1] == "T") {
    std::string text;
    if (f.size() != 3 || !PercentDecode(f[2], text)) return "expected '<frame> T <percent-encoded text>'";
    entry.event = InputEvent::Text(std::move(text));
    return {};
  }
  if (f[1] == "K") {
    TextKey key{};
    if (f.size() != 3 || !ParseTextKey(f[2], key)) return "expected '<frame> K <key name>'";
    entry.event = InputEvent::Key(key);
    return {};
  }
  return fmt::format("unknown event kind '{}' (P, T or K)", f[1]);
}

}  // namespace

std::string InputRecording::FormatLine(const Entry& entry) {
  const InputEvent& e = entry.event;
  switch (e.type) {
    case InputEvent::Type::Pointer:
      // {} prints the shortest text that reads back as the same float.
      return fmt::format("{} P {} {} {}", entry.frame, e.down ? 1 : 0, e.position.x, e.position.y);
    case InputEvent::Type::Text:
      return fmt::format("{} T {}", entry.frame, PercentEncode(e.text));
    case InputEvent::Type::Key:
      return fmt::format("{} K {}", entry.frame, TextKeyName(e.key));
  }
  return {};
}

std::string InputRecording::ToText() const {
  std::string out(kHeader);
  out += '\n';
  for (const Entry& entry : entries) {
    out += FormatLine(entry);
    out += '\n';
  }
  return out;
}

// Reads as much as it can: a bad line costs that line alone, never the rest of the recording. The
// final line needs no newline, since lineEnd then falls on the end of the text and the loop stops
// after it.
InputRecording InputRecording::FromText(std::string_view text, std::string_view sourceName) {
  InputRecording recording;
  size_t lineStart = 0;
  int lineNumber = 0;
  bool headerSeen = false;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    ++lineNumber;
    // Load reads in binary mode, so a file with CRLF line ends still carries the '\r' here; left
    // in place, it would spoil the last field.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (!headerSeen) {
      // Set before the comparison, so a missing header is warned about once. The line then falls
      // through and is parsed as an event, which keeps the first event of a file without a header.
      headerSeen = true;
      if (line == kHeader) continue;
      LogWarning("{}:{}: expected the header '{}'; reading on", sourceName, lineNumber, kHeader);
    }
    Entry entry;
    const std::string error = ParseLine(line, entry);
    if (!error.empty()) {
      LogWarning("{}:{}: {}; line skipped", sourceName, lineNumber, error);
      continue;
    }
    // Keeps the frames from decreasing. Equal frames are fine, as several events can share one:
    // frames 4, 9, 7, 9 are kept as 4, 9, 9.
    if (!recording.entries.empty() && entry.frame < recording.entries.back().frame) {
      LogWarning("{}:{}: frame {} comes after frame {}; line skipped", sourceName, lineNumber, entry.frame,
                 recording.entries.back().frame);
      continue;
    }
    recording.entries.push_back(std::move(entry));
  }
  return recording;
}

bool InputRecording::Save(const std::filesystem::path& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file << ToText();
  if (!file) {
    LogWarning("cannot write the input recording '{}'", path.string());
    return false;
  }
  return true;
}

std::optional<InputRecording> InputRecording::Load(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    LogWarning("cannot read the input recording '{}'", path.string());
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return FromText(text.str(), path.string());
}

}  // namespace kp
