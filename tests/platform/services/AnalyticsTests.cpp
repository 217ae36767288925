#include "platform/services/Analytics.h"

#include <gtest/gtest.h>

#include <string>

namespace kp {
namespace {

// Parameters are written as brace lists at every call site; each literal must land
// in its own alternative (a string literal must not become a bool).
TEST(AnalyticsParametersTest, LiteralsKeepTheirTypeAndOrder) {
  const std::string placement = "shop";
  const AnalyticsParameters parameters{{"ad_type", "rewarded"},
                                       {"placement", placement},
                                       {"connection", true},
                                       {"level_number", 7},
                                       {"progress", 0.5f}};
  ASSERT_EQ(parameters.size(), 5u);
  EXPECT_EQ(parameters[0].key, "ad_type");
  EXPECT_EQ(std::get<std::string>(parameters[0].value), "rewarded");
  EXPECT_EQ(std::get<std::string>(parameters[1].value), "shop");
  EXPECT_EQ(std::get<bool>(parameters[2].value), true);
  EXPECT_EQ(std::get<std::int32_t>(parameters[3].value), 7);
  EXPECT_EQ(std::get<float>(parameters[4].value), 0.5f);
  EXPECT_EQ(parameters[4].key, "progress");
}

}  // namespace
}  // namespace kp
