#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "level/StagePool.h"

namespace kp {
namespace {

std::vector<int32_t> Range(int32_t first, int32_t count) {
  std::vector<int32_t> out(static_cast<size_t>(count));
  std::iota(out.begin(), out.end(), first);
  return out;
}
const std::vector<int32_t> kFirstHalf = Range(0, 10);
const std::vector<int32_t> kSecondHalf = Range(10, 10);
const std::vector<int32_t> kNormal = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18};
const std::vector<int32_t> kBoss = {19};

struct PoolCase {
  int32_t currentStage;
  int32_t allStagesCount;
  int32_t levelInLeague;
  const std::vector<int32_t>* pool;
};

TEST(StagePool, FollowsTheHalvesOfTheCatalogueThenTheNormalAndBossIndices) {
  const PoolCase cases[] = {
      // 120 stages: h = ceil((n + 1) / 60) - 1.
      {0, 120, 1, &kFirstHalf},
      {59, 120, 10, &kFirstHalf},  // the league level only matters after the first pass
      {60, 120, 1, &kSecondHalf},
      {119, 120, 10, &kSecondHalf},
      {120, 120, 1, &kNormal},
      {120, 120, 9, &kNormal},
      {129, 120, 10, &kBoss},
      {5000, 120, 10, &kBoss},
      // 20 stages: 0-9 then 10-19, from 20 on the normal indices.
      {0, 20, 1, &kFirstHalf},
      {9, 20, 10, &kFirstHalf},
      {10, 20, 1, &kSecondHalf},
      {19, 20, 10, &kSecondHalf},
      {20, 20, 1, &kNormal},
      {29, 20, 10, &kBoss},
      // An odd length halves at 12.5: stage 11 is in the first half, 12 in the second.
      {11, 25, 1, &kFirstHalf},
      {12, 25, 1, &kSecondHalf},
      {24, 25, 1, &kSecondHalf},
      // Past the first pass at once in an empty catalogue; nothing divides by zero.
      {0, 0, 1, &kNormal},
      {0, 0, 10, &kBoss},
  };
  for (const PoolCase& c : cases) {
    EXPECT_EQ(StagePool(c.currentStage, c.allStagesCount, c.levelInLeague), *c.pool)
        << "stage " << c.currentStage << " of " << c.allStagesCount << ", level " << c.levelInLeague;
  }
}

}  // namespace
}  // namespace kp
