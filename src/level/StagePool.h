#pragma once

#include <cstdint>
#include <vector>

namespace kp {

// The pack indices the next stage is drawn from (the availableStagesID the
// game controller hands to StageManager::Initialize), in order.
//   currentStage:    stages won so far;
//   allStagesCount:  entries in the whole catalogue (N);
//   levelInLeague:   1-based position of the stage in its league (10 is the boss slot).
// On the first pass through the catalogue (currentStage < N) the first half of
// N goes to indices 0..9 and the second half to 10..19; after it, the eighteen
// normal indices (0..8, 10..18), or 19 alone on the tenth level of a league.
std::vector<int32_t> StagePool(int32_t currentStage, int32_t allStagesCount, int32_t levelInLeague);

}  // namespace kp
