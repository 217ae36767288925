#pragma once

#include <string_view>

namespace kp {

// Opens a web page in the system's browser. Returns without waiting for the
// browser; false when the link was refused or the opener could not be started.
// Implementations accept only https: links.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;

  virtual bool Open(std::string_view url) = 0;
};

}  // namespace kp
