#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kp {

// A parameter value: 32-bit int, 32-bit float, bool or text. A double does not
// convert implicitly; say 1.5f.
using AnalyticsValue = std::variant<std::int32_t, float, bool, std::string>;

struct AnalyticsParameter {
  std::string key;
  AnalyticsValue value;
};

// In the order the event defines; keys may repeat and are not sorted.
using AnalyticsParameters = std::vector<AnalyticsParameter>;

// The analytics service. Calls never fail towards the game: delivery, buffering
// and retries are the service's business. Main thread only.
class Analytics {
 public:
  virtual ~Analytics() = default;

  virtual void ReportEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
  // Sends what the service has buffered now instead of at its own pace.
  virtual void Flush() = 0;
};

}  // namespace kp
