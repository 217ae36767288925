#pragma once

#include <string>
#include <vector>

#include "onboarding/Autoplayer.h"

namespace kp {

// The summary of an autoplayed run as JSON:
//   {"attempts": [{"stage": 0, "level_name": "stage_1_classic", "result": "win", "time": 9.4, "kills": 0}, ...],
//    "won": W, "lost": L, "sim_seconds": S, "wall_seconds": R}
// `simSeconds` is game time at the run's pace (unscaled), `wallSeconds` what the run took.
std::string RunSummaryJson(const std::vector<Autoplayer::Attempt>& attempts, double simSeconds, double wallSeconds);

}  // namespace kp
