/*
 * Reads one JSON file into a struct through that struct's field list. ReadDataAsset resolves the
 * path, takes in the whole text, parses it, and hands a root DataReader to the field list, which
 * pulls values out of it. Nested values get child readers that point back to their parent, and all
 * readers of a load share one Session. The first error put there ends the walks and becomes the
 * result, while a syntax error returns before any reader exists.
 */
#include "core/DataAsset.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/assets/ResourcePath.h"
#include "platform/log/Log.h"
#include "platform/scene/FieldReader.h"

namespace kp {

namespace {

using Json = nlohmann::ordered_json;

// State shared by all readers of one load. The layer table is held by reference, so it must
// outlive the session.
struct Session {
  std::string fileName;
  const LayerTable& layers;
  std::optional<LoadError> error;
};

// Escapes a member name for use in a JSON pointer: "a/b~c" becomes "a~1b~0c". Working character by
// character keeps the "~" it writes from being escaped again.
std::string EscapeToken(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// One JSON value presented to the field rules. It holds references to the document, the session,
// its parent and the key text, so it must not outlive them. Children are locals of the visiting
// methods below, so a callback must not keep the reader it is given.
class DataReader final : public FieldReader {
 public:
  DataReader(const Json& value, Session& session) : value_(value), session_(session) {}
  DataReader(const Json& value, const DataReader& parent, std::string_view key)
      : value_(value), session_(parent.session_), parent_(&parent), key_(key) {}
  DataReader(const Json& value, const DataReader& parent, size_t index)
      : value_(value), session_(parent.session_), parent_(&parent), index_(index), isIndex_(true) {}

  // Recurses up to the root, which adds nothing, then appends one token per level on the way back:
  // member "rotation" of the third element of "presets" gives "/presets/2/rotation".
  std::string Pointer() const {
    if (!parent_) return {};
    return parent_->Pointer() + "/" + (isIndex_ ? std::to_string(index_) : EscapeToken(key_));
  }

  Kind kind() const override {
    if (value_.is_boolean()) return Kind::Boolean;
    if (value_.is_number()) return Kind::Number;
    if (value_.is_string()) return Kind::String;
    if (value_.is_array()) return Kind::Array;
    if (value_.is_object()) return Kind::Object;
    return Kind::Null;
  }

  bool GetBool(bool& out) override {
    if (!value_.is_boolean()) {
      Expected("true or false");
      return false;
    }
    out = value_.get<bool>();
    return true;
  }

  bool GetNumber(double& out) override {
    if (!value_.is_number()) {
      Expected("a number");
      return false;
    }
    out = value_.get<double>();
    return true;
  }

  bool GetInteger(int64_t& out) override {
    if (!value_.is_number()) {
      Expected("a whole number");
      return false;
    }
    // This test has to come before the integer one, which is also true for unsigned values: a
    // number above the signed maximum would otherwise wrap to a negative one.
    if (value_.is_number_unsigned()) {
      auto u = value_.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        Error(fmt::format("expected a whole number of at most 64 bits, found {}", u));
        return false;
      }
      out = static_cast<int64_t>(u);
      return true;
    }
    if (value_.is_number_integer()) {
      out = value_.get<int64_t>();
      return true;
    }
    double d = value_.get<double>();
    // A whole number written as 3.0 is accepted and 2.5 is not. The 9.0e18 limit lies below 2^63,
    // about 9.22e18, which keeps the cast below within range.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18) {
      Error(fmt::format("expected a whole number, found {}", d));
      return false;
    }
    out = static_cast<int64_t>(d);
    return true;
  }

  bool GetString(std::string& out) override {
    if (!value_.is_string()) {
      Expected("a string");
      return false;
    }
    out = value_.get_ref<const std::string&>();
    return true;
  }

  // Tests the type first because the library reports a size of 1 for a plain number or string,
  // where this gives 0.
  size_t size() const override { return value_.is_array() || value_.is_object() ? value_.size() : 0; }

  bool ForEachElement(FieldCallback<void(size_t, FieldReader&)> visit) override {
    if (!value_.is_array()) {
      Expected("an array");
      return false;
    }
    // Checking failed() before each element ends the walk at the first error. An error recorded
    // earlier in the load also makes the result false, even for an empty array.
    for (size_t i = 0; i < value_.size() && !failed(); ++i) {
      DataReader element(value_[i], *this, i);
      visit(i, element);
    }
    return !failed();
  }

  bool ForEachMember(FieldCallback<void(std::string_view, FieldReader&)> visit) override {
    if (!value_.is_object()) {
      Expected("an object");
      return false;
    }
    for (auto it = value_.begin(); it != value_.end() && !failed(); ++it) {
      DataReader member(*it, *this, it.key());
      visit(it.key(), member);
    }
    return !failed();
  }

  // False means either that the member is absent, which is no error, or that this value is not an
  // object, which is recorded as one. True says only that the member was visited: a failure inside
  // the callback shows in failed().
  bool VisitMember(std::string_view name, FieldCallback<void(FieldReader&)> visit) override {
    if (!value_.is_object()) {
      Expected("an object");
      return false;
    }
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      if (it.key() != name) continue;
      DataReader member(*it, *this, it.key());
      visit(member);
      return true;
    }
    return false;
  }

  void Error(std::string_view message) override {
    // Keeps the first error and drops later ones. The pointer is built now, while the chain of
    // parents still exists, because the session outlives the readers.
    if (session_.error) return;
    LoadError error;
    error.file = session_.fileName;
    error.pointer = Pointer();
    error.message = std::string(message);
    session_.error = std::move(error);
  }

  void Warning(std::string_view message) override {
    std::string pointer = Pointer();
    // The root has an empty pointer, so its warnings name the file alone.
    if (pointer.empty())
      LogWarning("{}: {}", session_.fileName, message);
    else
      LogWarning("{}: {}: {}", session_.fileName, pointer, message);
  }

  bool failed() const override { return session_.error.has_value(); }

  std::string Found() const override {
    switch (kind()) {
      case Kind::Null:
        return "null";
      case Kind::Boolean:
        return "a boolean";
      case Kind::Number:
        return "a number";
      case Kind::String:
        return "a string";
      case Kind::Array:
        return "an array";
      case Kind::Object:
        return "an object";
    }
    return "a value";
  }

  void ReadReference(const ReferenceSlot& slot) override {
    if (value_.is_null()) {
      slot.reset(slot.slot);
      return;
    }
    Error("expected null: a data asset belongs to no scene, so it cannot refer to scene objects");
  }

  // Null clears the path. Any other value is checked before `out` is written, so a refused path
  // leaves `out` as it was.
  void ReadAssetPath(std::string& out) override {
    if (value_.is_null()) {
      out.clear();
      return;
    }
    if (!value_.is_string()) {
      Expected("a resource path");
      return;
    }
    std::string path = value_.get<std::string>();
    if (std::string problem = ResourcePathProblem(path); !problem.empty()) {
      Error(fmt::format("expected a resource path, found '{}': {}", path, problem));
      return;
    }
    out = std::move(path);
  }

  const LayerTable& layers() const override { return session_.layers; }

 private:
  const Json& value_;
  Session& session_;
  const DataReader* parent_ = nullptr;
  std::string_view key_;
  size_t index_ = 0;
  bool isIndex_ = false;
};

// Turns the parser's exception into a LoadError with line and column, taken from the message text
// when it has them and otherwise counted from the byte offset.
LoadError SyntaxError(const std::string& fileName, const std::string& text, const Json::parse_error& e) {
  LoadError error;
  error.file = fileName;
  std::string what = e.what();
  // nlohmann reports "[json.exception.parse_error.101] parse error at line 3, column 14: <message>".
  size_t at = what.find("at line ");
  if (at != std::string::npos) {
    char* end = nullptr;
    error.line = static_cast<int>(std::strtol(what.c_str() + at + 8, &end, 10));
    const char* column = std::strstr(end, "column ");
    if (column) error.column = static_cast<int>(std::strtol(column + 7, &end, 10));
    const char* message = std::strstr(end, ": ");
    error.message = message ? message + 2 : what;
  } else {
    size_t upTo = std::min<size_t>(e.byte, text.size());
    error.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(upTo), '\n'));
    size_t lineStart = text.rfind('\n', upTo ? upTo - 1 : 0);
    error.column = static_cast<int>(upTo - (lineStart == std::string::npos ? 0 : lineStart + 1));
    error.message = what;
  }
  if (error.line <= 0) error.line = 1;
  return error;
}

}  // namespace

LoadResult<void> ReadDataAsset(const Assets& assets, std::string_view path, const FieldListBase& fields, void* target,
                               std::string_view owner) {
  auto file = assets.Resolve(path, {".json"});
  if (!file) return file.error();
  const std::string fileName = file.value().string();

  std::ifstream in(file.value(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  // Tests the input stream, not `content`: an empty file sets the failure flag on `content` only,
  // so it passes here and is reported by the parser as a syntax error.
  if (!in) return LoadError{fileName, "", 0, 0, "the file cannot be read"};
  const std::string text = std::move(content).str();

  Json document;
  try {
    document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return SyntaxError(fileName, text, e);
  }

  // The document and the session are declared before the root reader because it refers to both.
  Session session{fileName, assets.layers(), std::nullopt};
  DataReader root(document, session);
  fields.ReadObject(root, target, owner);
  // The session is what tells whether the read failed, since readers record errors there instead
  // of throwing.
  if (session.error) return *session.error;
  return {};
}

}  // namespace kp
