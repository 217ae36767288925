/*
 * Turns stage progress into a list of candidate indices: one contiguous block of ten while the
 * catalogue is being played through, afterwards a single boss index or everything below it except
 * the other boss.
 */
#include "level/StagePool.h"

#include "platform/math/Mathf.h"

namespace kp {

namespace {
constexpr int32_t kHalfPack = 10;
constexpr int32_t kBossLevelInLeague = 10;
constexpr int32_t kFirstBossIndex = 9;
constexpr int32_t kSecondBossIndex = 19;
}  // namespace

std::vector<int32_t> StagePool(int32_t currentStage, int32_t allStagesCount, int32_t levelInLeague) {
  std::vector<int32_t> pool;
  if (currentStage < allStagesCount) {
    // Single precision on purpose: the half flips exactly where the shipped game flips it.
    const float passes = static_cast<float>(currentStage + 1) / (static_cast<float>(allStagesCount) * 0.5f);
    // With allStagesCount 20, currentStage 9 gives passes 1.0 and half 0; currentStage 10 gives
    // 1.1, rounded up to 2, and half 1.
    const float half = Mathf::Repeat(Mathf::Ceil(passes) - 1.0f, 2.0f);
    const int32_t first = Mathf::TruncToInt(half) == 0 ? 0 : kHalfPack;
    for (int32_t i = first; i < first + kHalfPack; ++i) pool.push_back(i);
    return pool;
  }
  if (levelInLeague == kBossLevelInLeague) return {kSecondBossIndex};
  for (int32_t i = 0; i < kSecondBossIndex; ++i)
    if (i != kFirstBossIndex) pool.push_back(i);
  return pool;
}

}  // namespace kp
