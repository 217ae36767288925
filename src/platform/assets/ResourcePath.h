#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kp {

// A resource path names an asset relative to the assets root, with '/'
// between folders and without the file's extension: "templates/enemy",
// "Boosters/Frozen". Paths come from data, so they are checked before use.

// Empty when `path` is a valid resource path; otherwise what is wrong with it
// ("'..' would leave the assets root"). Refused: the empty path, absolute
// paths, '\', ':', control characters, empty, "." and ".." segments.
std::string ResourcePathProblem(std::string_view path);

// The resource path of a stored asset path (the form the stage catalogue keeps):
// the text from the first "Resources" on, with every "Resources/" removed and
// every occurrence of the file's extension (with its dot) removed:
//   "Assets/Resources/Stages/Stage_1.json" -> "Stages/Stage_1".
// Empty when the stored path has no "Resources" or the result is no valid
// resource path.
std::optional<std::string> ResourcePathFromStoredPath(std::string_view stored);

}  // namespace kp
