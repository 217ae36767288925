/*
 * Turns game happenings into named analytics events with a fixed list of parameters. Each
 * SendEvent method assembles its list and passes it to Send, which normalises the text once and
 * uses that same copy for the log line and the service, so the two agree. Level start and finish
 * share their first eight parameters through LevelParameters and ask for a flush at once; the
 * other events leave the moment of writing to the service.
 */
#include "services/EventsManager.h"

#include <cstdint>
#include <type_traits>
#include <variant>

#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/services/Reachability.h"
#include "platform/text/NumberText.h"
#include "platform/text/Strings.h"

namespace kp {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new member without a name here.
std::string SendEventTypeName(SendEventType type) {
  switch (type) {
    case SendEventType::video_ads_available:
      return "video_ads_available";
    case SendEventType::video_ads_started:
      return "video_ads_started";
    case SendEventType::video_ads_watch:
      return "video_ads_watch";
    case SendEventType::rate_us:
      return "rate_us";
    case SendEventType::level_start:
      return "level_start";
    case SendEventType::level_finish:
      return "level_finish";
    case SendEventType::skin_unlock:
      return "skin_unlock";
  }
  return std::to_string(static_cast<int>(type));
}

std::string SendEventADTypeName(SendEventADType type) {
  switch (type) {
    case SendEventADType::rewarded:
      return "rewarded";
  }
  return std::to_string(static_cast<int>(type));
}

namespace {

// For the log line only; LocalAnalytics formats values for its file by itself, with lower-case
// booleans. The constexpr branches compile just the one that fits each type, so text never reaches
// ToText.
std::string ValueText(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>)
          return v ? "True" : "False";
        else if constexpr (std::is_same_v<V, std::string>)
          return v;
        else
          return ToText(v);
      },
      value);
}

// Makes the owned string a parameter holds; the conversion has to be spelled out, as std::string
// is not built implicitly from a string_view.
std::string Text(std::string_view text) { return std::string(text); }

// Both level events start with this list, so a change to a key or its place here alters both. The
// braces around the integers pick the 32-bit type exactly and refuse a narrowing conversion at
// compile time.
AnalyticsParameters LevelParameters(int level, std::string_view levelName, int levelCount, std::string_view levelDiff,
                                    int level_loop, bool level_random, std::string_view level_type,
                                    std::string_view gameMode) {
  return {{"level_number", std::int32_t{level}},   {"level_name", Text(levelName)},
          {"level_count", std::int32_t{levelCount}}, {"level_diff", Text(levelDiff)},
          {"level_loop", std::int32_t{level_loop}},  {"level_random", level_random},
          {"level_type", Text(level_type)},          {"game_mode", Text(gameMode)}};
}

}  // namespace

EventsManager::EventsManager(Analytics& analytics, const Reachability& reachability)
    : analytics_(analytics), reachability_(reachability) {}

void EventsManager::SendEvent_ads(SendEventType event_type, SendEventADType ad_type, std::string_view ad_placement,
                                  std::string_view result) {
  // The same name serves as event name and log name. The connection value is read at the moment of
  // sending, so it can differ between the start and the end of one video.
  const std::string name = SendEventTypeName(event_type);
  Send(name, name,
       {{"ad_type", SendEventADTypeName(ad_type)},
        {"placement", Text(ad_placement)},
        {"result", Text(result)},
        {"connection", reachability_.IsReachable()}},
       false);
}

void EventsManager::SendEvent_LevelStart(int level, std::string_view levelName, int levelCount,
                                         std::string_view levelDiff, int level_loop, bool level_random,
                                         std::string_view level_type, std::string_view gameMode) {
  // The final true flushes whatever the service holds, including earlier events such as ad events,
  // not just this one.
  Send("level_start", "Level Start",
       LevelParameters(level, levelName, levelCount, levelDiff, level_loop, level_random, level_type, gameMode), true);
}

void EventsManager::SendEvent_LevelFinish(int level, std::string_view levelName, int levelCount,
                                          std::string_view levelDiff, int level_loop, bool level_random,
                                          std::string_view level_type, std::string_view result, float progress,
                                          float time, int continueCount, std::string_view gameMode) {
  AnalyticsParameters parameters =
      LevelParameters(level, levelName, levelCount, levelDiff, level_loop, level_random, level_type, gameMode);
  // Appended after the eight shared parameters, which makes twelve; the order of these lines is
  // the order in which they are reported.
  parameters.push_back({"result", Text(result)});
  parameters.push_back({"time", std::int32_t{Mathf::RoundToInt(time)}});
  parameters.push_back({"progress", std::int32_t{Mathf::RoundToInt(progress)}});
  parameters.push_back({"continue", std::int32_t{continueCount}});
  Send("level_finish", "Level Finish", parameters, true);
}

void EventsManager::SendEvent_unlockSkin(std::string_view skinType, std::string_view skinName,
                                         std::string_view skinRarity, std::string_view unlockType) {
  Send("skin_unlock", "unlock skin event",
       {{"skin_type", Text(skinType)},
        {"skin_name", Text(skinName)},
        {"skin_rarity", Text(skinRarity)},
        {"unlock_type", Text(unlockType)}},
       false);
}

// Writes two log lines: this first one shows the values as given, without the level, and the one
// from Send shows them normalised.
void EventsManager::SendEvent_gift(std::string_view giftType, std::string_view reward, int level) {
  LogInfo("Events sended:giftOpened & {} & {}", giftType, reward);
  Send("gift_opened", "gift event",
       {{"gift_type", Text(giftType)}, {"reward", Text(reward)}, {"level", std::int32_t{level}}}, false);
}

void EventsManager::SendEvent_unlockUpgrade(std::string_view upgradeName, int upgradeLevel,
                                            std::string_view unlockType) {
  // The line says unlockSkin; log readers search for it as it is.
  LogInfo("Events sended:unlockSkin & {} & {} & {}", upgradeName, upgradeLevel, unlockType);
  Send("upgrade_unlock", "Unlock upgrade event",
       {{"upgrade_name", Text(upgradeName)},
        {"upgrade_level", std::int32_t{upgradeLevel}},
        {"unlock_type", Text(unlockType)}},
       false);
}

void EventsManager::SendEvent_rateUs(std::string_view showReason, int rateResult) {
  Send("rate_us", "Rate us event", {{"show_reason", Text(showReason)}, {"rate_result", std::int32_t{rateResult}}},
       false);
}

// Works on a copy and leaves the keys as they are. "Hard Level" becomes "hard_level", and two
// spaces in a row become two underscores. Text already in that form comes out unchanged, so
// applying it twice does no harm.
AnalyticsParameters EventsManager::RemoveSpaceAndUppers(const AnalyticsParameters& parametrs) {
  AnalyticsParameters out;
  out.reserve(parametrs.size());
  for (const AnalyticsParameter& parameter : parametrs) {
    if (const auto* text = std::get_if<std::string>(&parameter.value))
      out.push_back({parameter.key, Replace(ToLower(*text), " ", "_")});
    else
      out.push_back(parameter);
  }
  return out;
}

// The separator follows every parameter, the last one too, so the line ends in a comma, a space
// and the brace. With no parameters it ends in "= {}".
std::string EventsManager::DebugEventParametrs(std::string_view eventName, const AnalyticsParameters& parametrs) {
  std::string line = "Event Sended: ";
  line += eventName;
  line += " = {";
  for (const AnalyticsParameter& parameter : parametrs) {
    line += " [<color=yellow>";
    line += parameter.key;
    line += ": ";
    line += ValueText(parameter.value);
    line += "</color>] , ";
  }
  line += "}";
  return line;
}

void EventsManager::Send(std::string_view eventName, std::string_view logName, const AnalyticsParameters& parameters,
                         bool sendNow) {
  const AnalyticsParameters normalised = RemoveSpaceAndUppers(parameters);
  // The line is passed as an argument, not as the format, because its braces would be read as
  // placeholders.
  LogInfo("{}", DebugEventParametrs(logName, normalised));
  analytics_.ReportEvent(eventName, normalised);
  // Flushing comes after the report so that this event is part of what is written.
  if (sendNow) analytics_.Flush();
}

}  // namespace kp
