/*
 * Plays a WaypointsManager frame by frame over small stages built in each test, and checks which
 * stops it collects, what it announces about them and when it declines to walk. The recorder is
 * hooked up before the game starts, so that no announcement is missed. Its callbacks turn each
 * stop into its path index and add a line to a list in the fixture, which is emptied before each
 * recorded frame. The tests clear onMove themselves to report that the mover has arrived.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "avatar/Fighter.h"
#include "game/level/LevelSceneSupport.h"
#include "platform/log/LogCapture.h"

namespace kp::test {
namespace {

// Records every event of the manager as "<event> <stop index>", "-" for a stop
// outside the path.
class WaypointPathTest : public LevelScene {
 protected:
  // The index is looked up when an event fires, not here, because the path may not be gathered yet
  // when a test calls this. The callbacks refer to the manager and the fixture, so both must
  // outlive the last event.
  void Listen(WaypointsManager& manager) {
    auto record = [this, &manager](std::string name) {
      return [this, &manager, name](Waypoint* w) {
        const std::vector<Waypoint*> path = Path(manager);
        std::string index = "-";
        for (size_t i = 0; i < path.size(); ++i)
          if (path[i] == w) index = std::to_string(i);
        events.push_back(name + " " + index);
      };
    };
    manager.OnWaypointTrigger.Add(record("Trigger"));
    manager.OnWaypointFirstOnFinishPlatform.Add(record("FirstOnFinish"));
    manager.OnWaypointFinish.Add(record("Finish"));
    manager.WhileOnMovementTrigger.Add(record("Moving"));
    manager.LookWaypointTrigger.Add(record("Look"));
  }
  // The events of the next frame.
  std::vector<std::string> Frame() {
    // Events raised by a plain h.Step() are dropped here, so a test can step past announcements it
    // does not compare.
    events.clear();
    h.Step();
    return events;
  }

  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(WaypointPathTest, AThreeStopPathAnnouncesEachStopInOrderOnceTheGameRunsAndTheMoverArrives) {
  MakeLevel(StraightPath(3));
  WaypointsManager* manager = MakeManager();
  Listen(*manager);

  // Not running yet: the first stop waits for the start.
  EXPECT_EQ(Frame(), Events{});
  EXPECT_EQ(Frame(), Events{});
  const std::vector<Waypoint*> path = Path(*manager);
  ASSERT_EQ(path.size(), 3u);
  EXPECT_FALSE(manager->onMove);
  // With three stops the third from the end is index 3 - 3 = 0. The four-stop path further down
  // has it at 4 - 3 = 1.
  EXPECT_EQ(manager->firstWaypointOnFinishPlatform.get(), path[0]) << "the third stop from the end";

  StartGame();
  EXPECT_EQ(Frame(), (Events{"Trigger 0", "FirstOnFinish 0", "Moving 0"}));
  EXPECT_TRUE(manager->onMove);
  EXPECT_EQ(manager->currentWaypoint.get(), path[0]);
  EXPECT_EQ(manager->lookWaypoint.get(), path[1]);
  // The path holds while the mover travels.
  EXPECT_EQ(Frame(), Events{"Moving 0"});
  EXPECT_EQ(manager->numberWaypoint, 0);

  // Clearing onMove reports the arrival. The next frame then closes stop 0 and announces stop 1 in
  // one step, the look event before the trigger.
  manager->onMove = false;
  EXPECT_EQ(Frame(), (Events{"Look 1", "Trigger 1", "Moving 1"}));
  EXPECT_TRUE(path[0]->isDone);
  EXPECT_EQ(manager->numberWaypoint, 1);
  EXPECT_EQ(manager->lookWaypoint.get(), path[2]);

  manager->onMove = false;
  EXPECT_EQ(Frame(), (Events{"Look 2", "Trigger 2", "Finish 2", "Moving 2"}));
  EXPECT_EQ(manager->lookWaypoint.get(), path[2]) << "no stop after the last: the look stop stays";

  manager->onMove = false;
  EXPECT_EQ(Frame(), Events{"Look 2"});
  // numberWaypoint ends one past the last index, 3 for stops 0 to 2.
  EXPECT_EQ(manager->numberWaypoint, 3);
  EXPECT_TRUE(path[2]->isDone);
  EXPECT_EQ(Frame(), Events{}) << "the walk is over";
}

TEST_F(WaypointPathTest, APausedGameHoldsTheNextStopUntilItRunsAgain) {
  MakeLevel(StraightPath(4));
  WaypointsManager* manager = MakeManager();
  Listen(*manager);
  StartGame();
  h.Step();
  user->gameIsRunning = false;
  manager->onMove = false;
  // The arrival at stop 0 is still handled while the game is stopped, so the look event comes
  // once. The trigger of stop 1 waits and comes in the first frame after the restart.
  EXPECT_EQ(Frame(), Events{"Look 1"});
  EXPECT_EQ(Frame(), Events{});
  StartGame();
  EXPECT_EQ(Frame(), (Events{"Trigger 1", "FirstOnFinish 1", "Moving 1"}));
}

TEST_F(WaypointPathTest, ADeadAvatarEndsTheWalkAtTheNextStop) {
  MakeLevel(StraightPath(4));
  WaypointsManager* manager = MakeManager();
  auto* avatar = h.Create("Avatar")->AddComponent<Fighter>();
  user->fighter = avatar;
  Listen(*manager);
  StartGame();
  h.Step();
  avatar->dead = true;
  manager->onMove = false;
  EXPECT_EQ(Frame(), Events{"Look 1"});
  EXPECT_EQ(Frame(), Events{});
  // The index has already moved on to 1 although stop 1 is not announced, so numberWaypoint alone
  // does not show that a stop was triggered.
  EXPECT_EQ(manager->numberWaypoint, 1);
  EXPECT_FALSE(manager->onMove);
}

TEST_F(WaypointPathTest, StopsAreCollectedTwoLevelsDeepInChildOrder) {
  // Holder children: a stop with two child stops, a plain group with one, a stop.
  SceneObject* root = h.scene().CreateObjectUnderConstruction("Stage");
  root->AddComponent<Level>();
  h.scene().CreateObjectUnderConstruction("Decor", root->transform());  // no children: not the holder
  SceneObject* notHolder = h.scene().CreateObjectUnderConstruction("Props", root->transform());
  h.scene().CreateObjectUnderConstruction("Crate", notHolder->transform());  // first child is no stop
  SceneObject* holder = h.scene().CreateObjectUnderConstruction("Path", root->transform());
  auto add = [&](const char* name, Transform* parent, bool isStop) {
    SceneObject* o = h.scene().CreateObjectUnderConstruction(name, parent);
    if (isStop) o->AddComponent<Waypoint>();
    return o;
  };
  SceneObject* groupStop = add("A", holder->transform(), true);
  add("A1", groupStop->transform(), true);
  SceneObject* deep = add("A2", groupStop->transform(), true);
  add("A2a", deep->transform(), true);  // third level: not part of the path
  SceneObject* plainGroup = add("B", holder->transform(), false);
  add("B1", plainGroup->transform(), true);
  add("C", holder->transform(), true);
  h.scene().FinishConstruction(root);

  EXPECT_EQ(WaypointsManager::FindWaypointHolder(*root->transform()), holder->transform());
  WaypointsManager* manager = MakeManager();
  h.Step();
  std::vector<std::string> names;
  for (Waypoint* w : Path(*manager)) names.push_back(w->gameObject()->name());
  // A stop comes before its own children, and the holder's next child follows after them. B adds
  // no entry itself but still lets B1 in, while A2a is one level too deep.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A1", "A2", "B1", "C"}));
  EXPECT_EQ(manager->parentWaypoints.get(), holder->transform());
}

TEST_F(WaypointPathTest, EnemyStopsAreListedForDiagnosticsAndCounted) {
  LogCapture log(LogCapture::Console::Silence);
  MakeLevel({{{0, 0, 6}}, {{0, 0, 13}, Waypoint::Type::Enemy}, {{0, 0, 20}, Waypoint::Type::Finish},
             {{0, 0, 27}, Waypoint::Type::Enemy}});
  WaypointsManager* manager = MakeManager();
  h.Step();
  ASSERT_EQ(manager->waypointsEnemies.size(), 2u);
  // The enemy list holds the same stops as the full path, in path order: entries 1 and 3 of the
  // four. The Finish stop is left out.
  EXPECT_EQ(manager->waypointsEnemies[0], manager->waypoints[1]);
  EXPECT_EQ(manager->waypointsEnemies[1], manager->waypoints[3]);
  EXPECT_EQ(log.Count(LogLevel::Info, {"waypointc count = 4"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Info, {"waypoints enemies = 2"}), 1u);
}

TEST_F(WaypointPathTest, AStageWithoutAWaypointHolderIsPlayedWithoutAPath) {
  LogCapture log(LogCapture::Console::Silence);
  // An empty stop list gives a stage with no holder, which is reported once over all the steps, as
  // information and not as an error.
  MakeLevel({});
  WaypointsManager* manager = MakeManager();
  Listen(*manager);
  StartGame();
  h.Step(30);
  EXPECT_EQ(log.Count(LogLevel::Info, {"parent waypoints = null !"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_FALSE(manager->parentWaypoints);
  EXPECT_TRUE(manager->waypoints.empty());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(user->gameIsRunning) << "the attempt goes on";
}

TEST_F(WaypointPathTest, APathOfFewerThanThreeStopsIsRefusedWithAnErrorNamingTheStageAndTheCount) {
  for (int count : {1, 2}) {
    SCOPED_TRACE(count);
    // DestroyAll also takes the fixture's user away, so a new one has to exist before the game is
    // started again.
    h.scene().DestroyAll();
    user = h.Create("User")->AddComponent<User>();
    LogCapture log(LogCapture::Console::Silence);
    MakeLevel(StraightPath(count));
    WaypointsManager* manager = MakeManager();
    Listen(*manager);
    StartGame();
    h.Step(5);
    const std::string counted = "has " + std::to_string(count) + " waypoint";
    EXPECT_EQ(log.Count(LogLevel::Error, {"\"TestStage\"", counted, "at least 3"}), 1u);
    EXPECT_TRUE(manager->waypoints.empty());
    EXPECT_FALSE(manager->currentWaypoint);
    EXPECT_TRUE(events.empty()) << "nothing is announced";
    EXPECT_TRUE(user->gameIsRunning);
    events.clear();
  }
}

TEST_F(WaypointPathTest, FindPathErrorsRefusesOnlyAHolderWithTooFewStops) {
  struct Case {
    int stops;  // -1: no holder at all
    size_t errors;
  };
  for (const Case c : {Case{-1, 0}, Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{8, 0}}) {
    SCOPED_TRACE(c.stops);
    // No manager and no frame are needed here, since the check works from the level's transform
    // alone.
    Level* level = MakeLevel(c.stops < 0 ? std::vector<Stop>{} : StraightPath(c.stops));
    const std::vector<std::string> errors = WaypointsManager::FindPathErrors(*level->transform());
    EXPECT_EQ(errors.size(), c.errors);
    if (!errors.empty()) {
      EXPECT_NE(errors[0].find("\"Waypoints\""), std::string::npos) << errors[0];
    }
    h.scene().DestroyImmediate(level->gameObject());
  }
}

}  // namespace
}  // namespace kp::test
