#pragma once

#include <filesystem>
#include <string>

#include "support/TempAssets.h"

namespace kp {

// A fresh folder per test under /tmp, named after the test and the process, removed
// afterwards.
class TempDir {
 public:
  const std::filesystem::path& Path() const { return folder_.root(); }
  std::filesystem::path operator/(const std::string& name) const { return folder_.root() / name; }

 private:
  test::TempAssets folder_{"prefs-tests"};
};

}  // namespace kp
