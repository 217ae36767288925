#pragma once

#include <string>
#include <string_view>

#include "platform/services/Analytics.h"
#include "services/SendEventADType.h"
#include "services/SendEventType.h"

namespace kp {

class Reachability;

// The game's analytics events. Each send builds the event's parameters in their
// fixed order, normalises the text values (RemoveSpaceAndUppers), writes the line
// "Event Sended: <log name> = {...}" to the log at information level and reports
// the event to the service. Nothing is validated, retried or kept: delivery is the
// service's business. Main thread only.
//
// Values the caller knows best come in as arguments: the level name is LevelName()
// (core/LevelName.h), the stage number is the catalogue entry's.
class EventsManager {
 public:
  // Both must outlive the manager.
  EventsManager(Analytics& analytics, const Reachability& reachability);

  // Event named after `event_type` (video_ads_available, video_ads_started,
  // video_ads_watch): "ad_type", "placement", "result", and "connection" (the
  // device can reach the network now).
  void SendEvent_ads(SendEventType event_type, SendEventADType ad_type, std::string_view ad_placement,
                     std::string_view result);

  // "level_start": "level_number", "level_name", "level_count", "level_diff",
  // "level_loop", "level_random", "level_type", "game_mode". Then asks the
  // service to send what it holds.
  void SendEvent_LevelStart(int level, std::string_view levelName, int levelCount, std::string_view levelDiff,
                            int level_loop, bool level_random, std::string_view level_type,
                            std::string_view gameMode);

  // "level_finish": the level-start parameters, then "result", "time", "progress",
  // "continue". `progress` is in percent and `time` in seconds; both are sent as
  // the nearest whole number, halves to even (12.5 s gives 12, 12.6 s gives 13).
  // Then asks the service to send what it holds.
  void SendEvent_LevelFinish(int level, std::string_view levelName, int levelCount, std::string_view levelDiff,
                             int level_loop, bool level_random, std::string_view level_type,
                             std::string_view result, float progress, float time, int continueCount,
                             std::string_view gameMode);

  // "skin_unlock": "skin_type", "skin_name", "skin_rarity", "unlock_type".
  void SendEvent_unlockSkin(std::string_view skinType, std::string_view skinName, std::string_view skinRarity,
                            std::string_view unlockType);

  // "gift_opened": "gift_type", "reward", "level".
  void SendEvent_gift(std::string_view giftType, std::string_view reward, int level);

  // "upgrade_unlock": "upgrade_name", "upgrade_level", "unlock_type".
  void SendEvent_unlockUpgrade(std::string_view upgradeName, int upgradeLevel, std::string_view unlockType);

  // "rate_us": "show_reason", "rate_result".
  void SendEvent_rateUs(std::string_view showReason, int rateResult);

  // The same keys in the same order; text values lower-cased (ASCII letters) with
  // every space turned into "_"; other values unchanged.
  static AnalyticsParameters RemoveSpaceAndUppers(const AnalyticsParameters& parametrs);

  // The log line of an event: "Event Sended: " + log name + " = {", then per
  // parameter " [<color=yellow>key: value</color>] , ", then "}". The colour tags
  // are for log consoles that read rich text. Booleans read True and False.
  static std::string DebugEventParametrs(std::string_view eventName, const AnalyticsParameters& parametrs);

 private:
  void Send(std::string_view eventName, std::string_view logName, const AnalyticsParameters& parameters,
            bool sendNow);

  Analytics& analytics_;
  const Reachability& reachability_;
};

}  // namespace kp
