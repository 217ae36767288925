#pragma once

#include <cstdint>
#include <string_view>

// Every key the game keeps in Prefs, with its stored type and the default a
// reader supplies when it is missing. Each owner reads its keys when it
// initialises and writes them when it saves; nothing deletes a key. The stored
// names and types are what existing players' stores hold: never change them.
namespace kp::StoredKeys {

// --- The game controller's (core/PlayerData.h), read and written in this order. ---
inline constexpr std::string_view kKnife = "knife";                      // int, 0
inline constexpr std::string_view kMoneys = "moneys";                    // int, 50
inline constexpr std::string_view kSecondoryMoneys = "secondoryMoneys";  // int, 0
inline constexpr std::string_view kKeys = "Keys";                        // int, 0
inline constexpr std::string_view kStage = "Stage";                      // int, 0: stages won
inline constexpr std::string_view kNickname = "nickname";                // string, "Player"
inline constexpr std::string_view kLastLevelNumber = "lastLevelNumber";  // int, -1
inline constexpr std::string_view kTotalLevelsStarted = "TotalLevelsStarted";  // int, 0

// --- Boosters. ---
// string, empty: asset name of the active booster, written on every save.
inline constexpr std::string_view kBooster = "booster";
// string, empty: booster names separated by ",".
inline constexpr std::string_view kBoostersQueue = "BoostersQueue";
// int, 0: the "Stage" value when the booster offer was last shown or taken.
inline constexpr std::string_view kLastLevelWhenBoostersShown = "LastLevelWhenBoostersShown";

// string, empty: the chosen language; nothing in the game writes it.
inline constexpr std::string_view kLanguage = "language";

// float, 0: fill of the skin-progress bar, 0..1.
inline constexpr std::string_view kUISkinProgress = "UISkinProgress";

// --- Shop. Category keys are the prefix followed by the category's name. ---
// string: unlocked item names; "default" for the first category, empty for the others.
inline constexpr std::string_view kShopDataPrefix = "ShopData_";
inline constexpr std::string_view kShopDataFirstCategoryDefault = "default";
// string, "default": the category's selected item.
inline constexpr std::string_view kSelectedShopSkinPrefix = "SelectedShopSkin_";
inline constexpr std::string_view kSelectedShopSkinDefault = "default";
// string, empty: videos watched per video item.
inline constexpr std::string_view kShopDataVideosWatched = "ShopDataVideosWatched";
// string, "1": the current price step of every shop page.
inline constexpr std::string_view kShopDataPrices = "ShopDataPrices";
inline constexpr std::string_view kShopDataPricesDefault = "1";

// --- Rate-us dialog. ---
inline constexpr std::string_view kRateUsDaysPassed = "RateUs_DaysPassed";  // int, 0
// string, empty: Unix time in seconds as text.
inline constexpr std::string_view kRateUsTimeStamp = "RateUs_TimeStamp";
inline constexpr std::string_view kRateUsAttempts = "RateUs_Attempts";  // int, 0

// --- Switches of the settings dialog: int, 1 when on. ---
inline constexpr std::string_view kHaptic = "haptic";
inline constexpr std::string_view kMusic = "music";
inline constexpr std::string_view kSounds = "sounds";
inline constexpr std::int32_t kSwitchOnDefault = 1;

// string, empty: the running counters with their Unix timestamps.
inline constexpr std::string_view kUICounters = "UICounters";

// int, 0: index of the booster chosen in the developer panel.
inline constexpr std::string_view kNumBuster = "numBuster";

}  // namespace kp::StoredKeys
