#pragma once

#include <string>
#include <vector>

#include "platform/services/Analytics.h"

namespace kp {

// The in-memory twin of the analytics service: keeps every event it is given
// (tests, runs without a data folder).
class RecordedAnalytics final : public Analytics {
 public:
  struct Event {
    std::string name;
    AnalyticsParameters parameters;
  };

  void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) override {
    events.push_back({std::string(name), parameters});
  }
  void Flush() override { ++flushes; }

  std::vector<Event> events;
  int flushes = 0;
};

}  // namespace kp
