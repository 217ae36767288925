#pragma once

#include <string_view>

namespace kp::GameLayers {

// Layers the game's code uses by number. The project's layer table
// (assets/settings/layers.json) must give them these places.
inline constexpr int kPlatform = 9;
inline constexpr int kWall = 10;
// Objects tagged kGlassTag on this layer do not set off traps.
inline constexpr int kGlass = 15;
inline constexpr int kEnemyBody = 18;  // body hit zones of enemies and hostages
inline constexpr int kEnemyHead = 19;  // head hit zones
inline constexpr int kEnemyPart = 20;  // other body parts
inline constexpr int kDisintegrated = 24;  // parts of a disintegrated enemy
inline constexpr int kMainEnemy = 26;  // an enemy's main collider

// Layers and the tag the game's code uses by name.
inline constexpr std::string_view kFloorName = "Floor";
inline constexpr std::string_view kMainEnemyName = "MainEnemy";
inline constexpr std::string_view kDestructibleName = "Destructible";
inline constexpr std::string_view kGlassName = "Glass";
inline constexpr std::string_view kEnemyHeadName = "EnemyHead";
inline constexpr std::string_view kGlassTag = "Glass";

}  // namespace kp::GameLayers
