#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "avatar/Fighter.h"
#include "avatar/Follow.h"
#include "avatar/UserInput.h"
#include "avatar/WeaponHandler.h"
#include "bosses/Helycopter.h"
#include "characters/Enemy.h"
#include "core/User.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "level/WaypointsManager.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Transform.h"
#include "platform/testing/Harness.h"
#include "ui/UIManager.h"

namespace kp::test {

// The hands' parameters the avatar and its weapon drive; nothing consumes the
// triggers, so a set trigger stays readable.
inline std::shared_ptr<const AnimatorController> HandsController() {
  auto controller = std::make_shared<AnimatorController>();
  controller->name = "hands";
  AnimationClip idle;
  idle.name = "idle";
  idle.length = 1;
  controller->AddState(idle);
  controller->AddParameter("Movement", AnimatorParameterType::Int, 1);
  for (const char* trigger : {"Idle", "fail", "finish", "throw"})
    controller->AddParameter(trigger, AnimatorParameterType::Trigger);
  return controller;
}

// Heading in degrees [0,360) of a horizontal direction: 0 along +z, 90 along +x.
inline float Heading(Vec3 d) {
  float deg = std::atan2(d.x, d.z) * 57.29578f;
  return deg < 0 ? deg + 360 : deg;
}

inline float AngleGap(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360 - d);
}

// A small game scene built in code: a game controller (wired before it wakes,
// as in a scene file), the player camera, the input, the avatar with its hands,
// a stage with a waypoint holder and the waypoint manager. Add stops and
// enemies, then Begin().
class FighterScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetStatics();
    SceneObject* userObject = h.Create("User");
    userObject->SetActive(false);
    user = userObject->AddComponent<User>();

    SceneObject* cameraObject = h.Create("Camera");
    camera = cameraObject->AddComponent<Follow>();
    camera->positionMode = Follow::PositionMode::None;
    camera->rotationMode = Follow::RotationMode::None;
    ui = h.Create("UI")->AddComponent<UIManager>();
    ui->userCamera = camera;
    input = h.Create("Input")->AddComponent<UserInput>();

    SceneObject* avatar = h.Create("Avatar");
    avatar->transform()->SetPosition(kAvatarStart);
    fighter = avatar->AddComponent<Fighter>();
    weapon = avatar->AddComponent<WeaponHandler>();
    SceneObject* handsObject = h.Create("Hands", cameraObject->transform());
    handsObject->transform()->SetLocalPosition({0, -2.04f, 0.7f});
    hands = handsObject->AddComponent<Animator>();
    hands->SetController(HandsController());
    weapon->handAnim = hands;
    fighter->weaponHandler = weapon;

    SceneObject* stage = h.Create("Stage");
    level = stage->AddComponent<Level>();
    holder = h.Create("Path", stage->transform())->transform();

    user->UIManager = ui;
    user->userInput = input;
    user->fighter = fighter;
    user->player = fighter;
  }

  void TearDown() override { ResetStatics(); }

  static void ResetStatics() {
    User::ResetStatics();
    Level::instance.Reset();
    WaypointsManager::instance.Reset();
    UIManager::instance.Reset();
    Helycopter::instance.Reset();
  }

  Waypoint* AddStop(Vec3 position, Waypoint::Type type = Waypoint::Type::Default) {
    SceneObject* o = h.Create("Stop", holder);
    o->transform()->SetPosition(position);
    auto* stop = o->AddComponent<Waypoint>();
    stop->type = type;
    stops.push_back(stop);
    return stop;
  }

  // `count` plain stops from the avatar's start, 5 apart along +z.
  void AddStraightPath(int count) {
    for (int i = 0; i < count; ++i) AddStop(kAvatarStart + Vec3{0, 0, 5.0f * static_cast<float>(i)});
  }

  // An enemy whose pelvis sits at `pelvis`; it carries its main collider.
  Enemy* AddEnemy(Vec3 pelvis) {
    SceneObject* o = h.Create("Enemy", level->transform());
    o->transform()->SetPosition(pelvis - Vec3{0, 1, 0});
    o->AddComponent<BoxCollider>();
    auto* enemy = o->AddComponent<Enemy>();
    SceneObject* p = h.Create("Pelvis", o->transform());
    p->transform()->SetLocalPosition({0, 1, 0});
    enemy->pelvis = p;
    if (std::find(level->allEnemies.begin(), level->allEnemies.end(), enemy) == level->allEnemies.end())
      level->allEnemies.emplace_back(enemy);
    return enemy;
  }

  // Wakes the controller (which initialises the avatar), runs the Starts, then
  // sets the move time and starts the attempt.
  void Begin(float moveDuration = 1) {
    manager = h.Create("Waypoints")->AddComponent<WaypointsManager>();
    user->gameObject()->SetActive(true);
    user->settings.moveDuration = moveDuration;
    h.Step();
    user->RunGame();
  }

  bool IsCurrent(const Waypoint* stop) const { return manager && manager->currentWaypoint == stop; }
  Vec3 avatarPosition() const { return fighter->transform()->position(); }
  float lookHeading() const { return camera->eulerOffset.y; }

  static constexpr Vec3 kAvatarStart{0, 1, 0};

  Harness h;
  User* user = nullptr;
  UIManager* ui = nullptr;
  Follow* camera = nullptr;
  UserInput* input = nullptr;
  Fighter* fighter = nullptr;
  WeaponHandler* weapon = nullptr;
  Animator* hands = nullptr;
  Level* level = nullptr;
  Transform* holder = nullptr;
  WaypointsManager* manager = nullptr;
  std::vector<Waypoint*> stops;
};

}  // namespace kp::test
