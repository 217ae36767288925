/*
 * Collects analytics events as finished JSON lines and appends them to a file in batches.
 * ReportEvent formats each event with EventLine and buffers it; Flush joins the buffer into one
 * text for AppendWhole and empties it only once that succeeds. The failing_ flag links the two:
 * while it is set, ReportEvent stops flushing by itself and warnings are not repeated.
 */
#include "services/LocalAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/log/Log.h"
#include "platform/text/NumberText.h"

namespace kp {

namespace {

// Returns the text quoted and escaped. The replace handler matters: by default dump throws on
// bytes that are not UTF-8.
std::string JsonString(std::string_view text) {
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonValue(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>)
          return v ? "true" : "false";
        else if constexpr (std::is_same_v<V, std::string>)
          return JsonString(v);
        else if constexpr (std::is_same_v<V, float>)
          // The shortest text that reads back as the same float: 0.1f is 0.1, not 0.100000001.
          return std::isfinite(v) ? ToText(v) : "null";
        else
          return ToText(v);
      },
      value);
}

// Appends `text` to the file with one write where the system allows, so a line is
// never interleaved with another. On failure the file is cut back to its old
// length and `error` says why.
bool AppendWhole(const std::filesystem::path& path, std::string text, std::string& error) {
  // Append mode puts each write at the current end of the file; read access is needed for the look
  // at the last byte below.
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  const off_t oldSize = info.st_size;
  // A file ending in half a line gets a line end first, so only that half line is unreadable and
  // the new ones parse.
  if (oldSize > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, oldSize - 1) == 1 && last != '\n') text.insert(text.begin(), '\n');
  }
  std::size_t written = 0;
  // A write may take fewer bytes than asked: after 900 of 1000, the next one starts at byte 900.
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Read before ftruncate and close, which may overwrite errno.
      error = std::strerror(errno);
      if (written > 0 && ::ftruncate(fd, oldSize) != 0) {
        error += "; the unfinished lines stay in the file";
      }
      ::close(fd);
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    // The bytes were handed over; calling this a failure would write them twice.
    LogWarning("analytics: closing {} failed: {}", path.string(), std::strerror(errno));
  }
  return true;
}

}  // namespace

LocalAnalytics::LocalAnalytics(std::filesystem::path file, std::size_t flushEvery)
    : file_(std::move(file)), flushEvery_(flushEvery > 0 ? flushEvery : 1) {}

LocalAnalytics::~LocalAnalytics() { Flush(); }

// Assembled by hand because nlohmann's default object sorts its keys, while the parameters must
// keep their order. An event without parameters gets an empty "params" object.
std::string LocalAnalytics::EventLine(std::string_view name, const AnalyticsParameters& parameters) {
  std::string line = "{\"event\": " + JsonString(name) + ", \"params\": {";
  bool first = true;
  for (const AnalyticsParameter& parameter : parameters) {
    if (!first) line += ", ";
    first = false;
    line += JsonString(parameter.key);
    line += ": ";
    line += JsonValue(parameter.value);
  }
  line += "}}";
  return line;
}

void LocalAnalytics::ReportEvent(std::string_view name, const AnalyticsParameters& parameters) {
  // At 10000 waiting events the first is removed before the new one is added, so the count stays
  // at 10000. Only the first drop since the last successful write is logged.
  if (buffered_.size() >= kMaxBuffered) {
    buffered_.erase(buffered_.begin());
    if (dropped_++ == 0)
      LogWarning("analytics: {} cannot be written and {} events are waiting; dropping the oldest", file_.string(),
                 kMaxBuffered);
  }
  buffered_.push_back(EventLine(name, parameters));
  // After a failed write, the next try comes from an explicit Flush or the destructor, not from
  // every further event.
  if (buffered_.size() >= flushEvery_ && !failing_) Flush();
}

void LocalAnalytics::Flush() {
  if (buffered_.empty()) return;
  std::string text;
  for (const std::string& line : buffered_) {
    text += line;
    text += '\n';
  }
  std::string error;
  if (!AppendWhole(file_, std::move(text), error)) {
    if (!failing_)
      LogWarning("analytics: cannot append to {}: {}; keeping {} events for the next try", file_.string(), error,
                 buffered_.size());
    failing_ = true;
    return;
  }
  if (failing_) LogInfo("analytics: {} is written again", file_.string());
  failing_ = false;
  dropped_ = 0;
  buffered_.clear();
}

}  // namespace kp
