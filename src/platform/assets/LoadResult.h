#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace kp {

// Why an asset could not be loaded: the file at fault, where in it, and what
// was expected there.
struct LoadError {
  std::string file;     // the file as opened (root joined with the resource path)
  std::string pointer;  // JSON pointer of the bad value ("" for the whole file)
  int line = 0;         // 1-based, for syntax errors; 0 otherwise
  int column = 0;
  std::string message;  // "expected a number, found a string"

  // "<file>: <pointer>: <message>", or "<file>:<line>:<column>: <message>".
  std::string ToString() const {
    std::string out = file;
    if (line > 0) {
      out += ":" + std::to_string(line) + ":" + std::to_string(column);
    } else if (!pointer.empty()) {
      out += ": " + pointer;
    }
    out += ": " + message;
    return out;
  }
};

// A loaded value or the error that prevented it. Loading never throws.
template <class T>
class [[nodiscard]] LoadResult {
 public:
  LoadResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  LoadResult(LoadError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Only when ok() (asserted).
  T& value() {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const {
    assert(ok());
    return std::get<0>(state_);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only when !ok() (asserted).
  const LoadError& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }

 private:
  std::variant<T, LoadError> state_;
};

template <>
class [[nodiscard]] LoadResult<void> {
 public:
  LoadResult() = default;
  LoadResult(LoadError error) : error_(std::move(error)), failed_(true) {}  // NOLINT

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const LoadError& error() const {
    assert(failed_);
    return error_;
  }

 private:
  LoadError error_;
  bool failed_ = false;
};

}  // namespace kp
