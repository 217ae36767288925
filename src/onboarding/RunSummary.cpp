/*
 * Builds the JSON report of a run in one pass over the attempts. The ordered JSON type keeps keys
 * in the order they are assigned, so moving an assignment changes the output.
 */
#include "onboarding/RunSummary.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace kp {

namespace {

// Seconds to the millisecond: the summary is read by people and scripts.
double Rounded(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

}  // namespace

std::string RunSummaryJson(const std::vector<Autoplayer::Attempt>& attempts, double simSeconds, double wallSeconds) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  int won = 0;
  for (const Autoplayer::Attempt& attempt : attempts) {
    if (attempt.won) ++won;
    nlohmann::ordered_json entry;
    entry["stage"] = attempt.stage;
    entry["level_name"] = attempt.levelName;
    entry["result"] = attempt.won ? "win" : "lose";
    // Rounded keeps three decimals: 1.23456 is written as 1.235.
    entry["time"] = Rounded(attempt.time);
    entry["kills"] = attempt.kills;
    list.push_back(std::move(entry));
  }
  nlohmann::ordered_json summary;
  summary["attempts"] = std::move(list);
  summary["won"] = won;
  // Every attempt not won counts as lost: 5 attempts with 3 won give 2.
  summary["lost"] = static_cast<int>(attempts.size()) - won;
  summary["sim_seconds"] = Rounded(simSeconds);
  summary["wall_seconds"] = Rounded(wallSeconds);
  return summary.dump(2);
}

}  // namespace kp
