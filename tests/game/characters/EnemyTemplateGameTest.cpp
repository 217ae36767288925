/*
 * Checks that an enemy template carries the references an enemy needs, and that an enemy lacking
 * one is removed from a running game. The game's own template is tested as it stands. Broken
 * variants come from rewriting one field of its text, saving the result under a temporary asset
 * root and instantiating it beside an enemy stop of a loaded game. The checks then follow the
 * broken enemy through the log, the stop's list, the level's list and, one frame later, the scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "characters/Enemy.h"
#include "level/Waypoint.h"
#include "platform/assets/Assets.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/Collider.h"
#include "support/GameHarness.h"
#include "support/TempAssets.h"

namespace kp::test {
namespace {

// The classic enemy's template text with one field of its Enemy rewritten.
std::string ClassicWith(const std::string& field, const std::string& replacement) {
  std::ifstream in(Assets::DefaultRoot() / "templates/enemies/EnemyClassic.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string json = text.str();
  // 22 is the length of the text searched for, quotes included. The new name is one character
  // shorter, so later text shifts and the field must be looked up after this line.
  json.replace(json.find("\"name\": \"EnemyClassic\""), 22, "\"name\": \"EnemyBroken\"");
  const std::string key = "\"" + field + "\": ";
  const size_t at = json.find(key);
  EXPECT_NE(at, std::string::npos) << field;
  // The value runs to its matching closing bracket.
  size_t end = at + key.size();
  // The value has to start with a bracket. Nested pairs of the same kind are passed over: in "[1,
  // [2]]" the depth runs 1, 2, 1, 0, and the end lands just past the last bracket.
  const char open = json[end], close = open == '[' ? ']' : '}';
  int depth = 0;
  do {
    if (json[end] == open) ++depth;
    if (json[end] == close) --depth;
    ++end;
  } while (depth > 0);
  json.replace(at + key.size(), end - at - key.size(), replacement);
  return json;
}

TEST(EnemyTemplate, TheGameTemplateLacksNoRequiredReference) {
  GameHarness game;
  ASSERT_TRUE(game.loaded());
  auto made = game.runtime().assets().Instantiate(game.scene(), "templates/enemies/EnemyClassic", {1.5f, 0, 9},
                                                 Quat::identity);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(Enemy::MissingReference(*made.value()->GetComponent<Enemy>()), "");
}

TEST(EnemyTemplate, AnEnemyMissingARequiredReferenceIsTakenOutOfPlayWithTheFieldNamed) {
  const struct {
    const char* field;
    const char* value;
  } cases[] = {{"pelvis", "null"}, {"checkGround", "null"}, {"rgSegments", "[]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TempAssets files("enemy-template");
    files.Write("templates/enemies/EnemyBroken.json", ClassicWith(c.field, c.value));
    GameHarness game;
    ASSERT_TRUE(game.loaded());
    game.Step();
    Waypoint* fight = nullptr;
    for (const Handle<Waypoint>& w : WaypointsManager::instance->waypoints)
      if (w && w->type == Waypoint::Type::Enemy && !fight) fight = w.get();
    ASSERT_NE(fight, nullptr);

    Assets broken(game.runtime().assets().registry(), game.engine().layers(), files.root());
    auto file = broken.LoadTemplate("templates/enemies/EnemyBroken");
    ASSERT_TRUE(file.ok()) << file.error().ToString();
    // Capturing starts after the load has succeeded, so the count below covers the instantiation
    // alone.
    LogCapture log(LogCapture::Console::Silence);
    // The root may already be gone when the instantiation returns.
    broken.Instantiate(game.scene(), *file.value(), fight->transform()->position() + Vec3{1, 0, 1}, Quat::identity);
    EXPECT_EQ(log.Count(LogLevel::Error, {"EnemyBroken", c.field}), 1u);

    // The broken enemy was placed about 1.4 units from this stop (1 along x and 1 along z), which
    // makes it an obvious candidate for the list.
    fight->AssignClosestEnemies();
    EXPECT_TRUE(fight->enemiesList.empty()) << "the stop does not wait for it";
    const auto& listed = Level::instance->allEnemies;
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                             [&](const Handle<Enemy>& e) { return e && e->gameObject()->name() == "EnemyBroken"; }));
    // The lists must be free of the enemy before this frame runs; the object itself may last until
    // the frame is over.
    game.Step();
    EXPECT_EQ(game.scene().Find("EnemyBroken"), nullptr) << "destroyed";
  }
}

}  // namespace
}  // namespace kp::test
