#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Analytics.h"

namespace kp {

// The desktop's analytics service: every event becomes one line of JSON,
//   {"event": "level_start", "params": {"level_number": 1, "level_name": "stage_1_classic", ...}}
// with the parameters in their order, appended to a file (normally
// DataDirectory::File("analytics.jsonl")). Events are buffered and written on
// Flush, when `flushEvery` are waiting, and when the service is destroyed.
//
// The file only grows: lines already in it are never rewritten. Each flush is
// one append of whole lines; a flush that fails leaves the file as it was and
// keeps its events for the next one, and a line cut short by a crash mid-write
// is closed off before new lines follow, so it never runs into them.
// Main thread only.
class LocalAnalytics final : public Analytics {
 public:
  // Events kept in memory while the file cannot be written; beyond that the
  // oldest are dropped.
  static constexpr std::size_t kMaxBuffered = 10000;

  explicit LocalAnalytics(std::filesystem::path file, std::size_t flushEvery = 64);
  ~LocalAnalytics() override;
  LocalAnalytics(const LocalAnalytics&) = delete;
  LocalAnalytics& operator=(const LocalAnalytics&) = delete;

  void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) override;
  // Writes the buffered events. A failure is logged once until a flush succeeds.
  void Flush() override;

  const std::filesystem::path& Path() const { return file_; }
  std::size_t BufferedCount() const { return buffered_.size(); }

  // The event as one JSON line, without the line end. Floats that are not finite
  // have no JSON form and are written as null; text that is not UTF-8 has its bad
  // bytes replaced.
  static std::string EventLine(std::string_view name, const AnalyticsParameters& parameters);

 private:
  std::filesystem::path file_;
  std::size_t flushEvery_;
  std::vector<std::string> buffered_;
  bool failing_ = false;
  std::size_t dropped_ = 0;
};

}  // namespace kp
