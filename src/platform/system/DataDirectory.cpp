/*
 * Picks the folder for the player's files from the environment, builds paths below it and makes it
 * on disk. Choosing a root creates nothing, and an empty root stands for no usable choice. Create
 * turns that into an error message, so call it before writing to the paths from File.
 */
#include "platform/system/DataDirectory.h"

#include <cstdlib>
#include <system_error>

namespace kp {

namespace {

constexpr const char* kFolderName = "knifepath";

bool IsSet(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

DataDirectory DataDirectory::FromEnvironment() {
  return DataDirectory(DefaultRoot(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

std::filesystem::path DataDirectory::DefaultRoot(const char* xdgDataHome, const char* home) {
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (IsSet(xdgDataHome) && std::filesystem::path(xdgDataHome).is_absolute()) {
    return std::filesystem::path(xdgDataHome) / kFolderName;
  }
  // With xdgDataHome "data", which is relative, and home "/home/p", the result is
  // "/home/p/.local/share/knifepath".
  if (IsSet(home)) {
    return std::filesystem::path(home) / ".local" / "share" / kFolderName;
  }
  return {};
}

std::filesystem::path DataDirectory::File(std::string_view name) const {
  // By the rule of operator/, an absolute name would replace the root, so names must be relative.
  return root_ / std::filesystem::path(name);
}

bool DataDirectory::Create(std::string* error) const {
  auto fail = [&](const std::string& message) {
    if (error != nullptr) {
      *error = message;
    }
    return false;
  };
  if (root_.empty()) {
    return fail(
        "no data directory: neither XDG_DATA_HOME nor HOME is set; pass --data-dir");
  }
  std::error_code code;
  std::filesystem::create_directories(root_, code);
  if (code) {
    return fail("cannot create data directory '" + root_.string() + "': " + code.message());
  }
  // create_directories succeeds quietly on some systems when the last part exists
  // as a file.
  if (!std::filesystem::is_directory(root_, code)) {
    return fail("cannot use data directory '" + root_.string() +
                "': it exists and is not a directory");
  }
  return true;
}

}  // namespace kp
