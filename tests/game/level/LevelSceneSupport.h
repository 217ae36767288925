#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "core/User.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "level/WaypointsManager.h"
#include "platform/math/Vec3.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "platform/testing/Harness.h"

namespace kp::test {

// A headless game scene built in code: physics, a bare game controller (no
// references, no services) and helpers that place a stage's level, its stops
// and enemies the way stage templates do.
class LevelScene : public ::testing::Test {
 protected:
  LevelScene() {
    User::ResetStatics();
    physics = std::make_unique<PhysicsWorld>(h.engine());
    user = h.Create("User")->AddComponent<User>();
  }
  ~LevelScene() override {
    h.scene().DestroyAll();
    physics.reset();
    User::ResetStatics();
  }

  struct Stop {
    Vec3 position;
    Waypoint::Type type = Waypoint::Type::Default;
  };

  // A stage root with a Level and, unless `stops` is empty, a "Waypoints"
  // holder with one child per stop; its creation calls run when it is complete.
  Level* MakeLevel(const std::vector<Stop>& stops, Level::StageType stageType = Level::StageType::DefaultStage) {
    SceneObject* root = h.scene().CreateObjectUnderConstruction("TestStage");
    Level* level = root->AddComponent<Level>();
    level->stageType = stageType;
    if (!stops.empty()) {
      SceneObject* holder = h.scene().CreateObjectUnderConstruction("Waypoints", root->transform());
      for (size_t i = 0; i < stops.size(); ++i) {
        SceneObject* o = h.scene().CreateObjectUnderConstruction("Stop" + std::to_string(i), holder->transform());
        o->transform()->SetLocalPosition(stops[i].position);
        o->AddComponent<Waypoint>()->type = stops[i].type;
      }
    }
    h.scene().FinishConstruction(root);
    return level;
  }
  // Stops 7 apart along +z from z = 6.
  static std::vector<Stop> StraightPath(int count) {
    std::vector<Stop> stops;
    for (int i = 0; i < count; ++i) stops.push_back({Vec3{0, 0, 6.0f + 7.0f * static_cast<float>(i)}});
    return stops;
  }
  WaypointsManager* MakeManager() { return h.Create("WaypointsManager")->AddComponent<WaypointsManager>(); }
  std::vector<Waypoint*> Path(const WaypointsManager& manager) const {
    std::vector<Waypoint*> out;
    for (const Handle<Waypoint>& w : manager.waypoints) out.push_back(w.get());
    return out;
  }

  // An enemy as its template builds it: its main collider on layer MainEnemy
  // on the same object as the Enemy.
  Enemy* MakeEnemy(Vec3 position, bool dead = false, Transform* parent = nullptr) {
    SceneObject* o = h.Create("Enemy", parent);
    o->SetLayer(GameLayers::kMainEnemy);
    o->transform()->SetPosition(position);
    o->AddComponent<SphereCollider>()->radius = 0.4f;
    Enemy* enemy = o->AddComponent<Enemy>();
    enemy->dead = dead;
    return enemy;
  }

  void StartGame() { user->gameIsRunning = true; }

  Harness h;
  std::unique_ptr<PhysicsWorld> physics;
  User* user = nullptr;
};

}  // namespace kp::test
