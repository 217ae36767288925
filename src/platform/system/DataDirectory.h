#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace kp {

// Where the player's files live (preferences, log, analytics). A plain value: the
// app builds one at start (from --data-dir or the environment) and hands it on.
class DataDirectory {
 public:
  DataDirectory() = default;
  explicit DataDirectory(std::filesystem::path root) : root_(std::move(root)) {}

  // $XDG_DATA_HOME/knifepath when that variable holds an absolute path, else
  // $HOME/.local/share/knifepath. Empty when neither is usable.
  static DataDirectory FromEnvironment();
  // The same rule for given values; a null or empty pointer counts as unset.
  static std::filesystem::path DefaultRoot(const char* xdgDataHome, const char* home);

  const std::filesystem::path& Root() const { return root_; }
  bool Empty() const { return root_.empty(); }
  // `name` below the root. Creates nothing.
  std::filesystem::path File(std::string_view name) const;

  // Creates the root and any missing parents. Returns true when the root exists as a
  // directory afterwards; otherwise false with a message for the player that names
  // the path and the reason in `error` (when given).
  bool Create(std::string* error = nullptr) const;

 private:
  std::filesystem::path root_;
};

}  // namespace kp
