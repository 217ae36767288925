/*
 * Checks resource paths and derives them from stored asset paths. The derivation ends with the
 * same check that callers apply to paths from data, so a path it returns has passed those rules.
 */
#include "platform/assets/ResourcePath.h"

namespace kp {

std::string ResourcePathProblem(std::string_view path) {
  if (path.empty()) return "the resource path is empty";
  if (path.front() == '/') return "an absolute path is not a resource path";
  for (char c : path) {
    if (c == '\\') return "resource paths separate folders with '/', not '\\'";
    if (c == ':') return "':' is not allowed in a resource path";
    // Without the cast, bytes of UTF-8 text could be negative where char is signed and would count
    // as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return "control characters are not allowed in a resource path";
  }
  size_t start = 0;
  // The bound includes path.size() so that a trailing '/' yields one last, empty segment: "a/"
  // gives "a", then start is 2 and the empty rest is refused.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty()) return "a resource path has no empty folder names ('//' or a trailing '/')";
    if (segment == "..") return "'..' would leave the assets root";
    if (segment == ".") return "'.' is not allowed in a resource path";
    start = end + 1;
  }
  return {};
}

namespace {
void EraseAll(std::string& text, std::string_view what) {
  // An empty search text is found at the same place again and again, so the loop below would not
  // end.
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}
}  // namespace

std::optional<std::string> ResourcePathFromStoredPath(std::string_view stored) {
  size_t at = stored.find("Resources");
  if (at == std::string_view::npos) return std::nullopt;
  std::string path(stored.substr(at));
  // The extension is that of the file, not of a dotted folder name.
  std::string extension;
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  // In "Resources/v1.2/map" the last dot comes before the last slash, so the extension stays empty
  // and the result is "v1.2/map".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = path.substr(dot);
  EraseAll(path, "Resources/");
  EraseAll(path, extension);
  if (!ResourcePathProblem(path).empty()) return std::nullopt;
  return path;
}

}  // namespace kp
