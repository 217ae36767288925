#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/Shell.h"
#include "avatar/WeaponHandler.h"
#include "boosters/Booster.h"
#include "characters/AI.h"
#include "characters/Enemy.h"
#include "characters/EnemyType.h"
#include "core/GameLayers.h"
#include "level/Level.h"
#include "platform/assets/Assets.h"
#include "platform/scene/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"
#include "HitRecorder.h"
#include "support/GameHarness.h"

namespace kp::test {

// Names the cases of a test run at normal speed (1) and in slow motion.
inline std::string TimeScaleName(const ::testing::TestParamInfo<float>& info) {
  return info.param == 1.0f ? "Normal" : "SlowMotion";
}

// The real game scene before the avatar sets off: the attempt counts as
// running (so the weapon takes throws) but nobody walks, so the camera, the
// hand and whatever a test places in front of them stay where they are.
class WeaponGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    ASSERT_TRUE(game.user() && game.user()->fighter && game.user()->fighter->weaponHandler);
    fighter = game.user()->fighter.get();
    weapon = fighter->weaponHandler.get();
    game.Step();
    game.user()->gameIsRunning = true;
    ASSERT_NE(InHand(), nullptr) << "a knife waits in the hand";
  }

  Shell* InHand() const { return weapon->currentShell ? weapon->currentShell->GetComponent<Shell>() : nullptr; }

  // Shells that have left the hand (flying, lying or stuck).
  std::vector<Shell*> Thrown() {
    std::vector<Shell*> out;
    for (Shell* shell : game.scene().FindObjectsOfType<Shell>()) {
      SceneObject* o = shell->gameObject();
      if (o != weapon->currentShell.get() && o != weapon->instancedShellBooster.get()) out.push_back(shell);
    }
    return out;
  }

  Transform* eye() const { return game.ui()->mainCamera->transform(); }

  // An enemy template standing `distance` ahead of the camera on the quay,
  // facing it, never walking, and counted by the level.
  Enemy* PlaceEnemy(float distance, float side = 0, EnemyType type = EnemyType::classic) {
    Vec3 ahead = eye()->forward();
    ahead.y = 0;
    ahead = ahead.normalized();
    const Vec3 right = Vec3::Cross(Vec3::up, ahead).normalized();
    Vec3 at = eye()->position() + ahead * distance + right * side;
    at.y = 0;
    auto made = game.runtime().assets().Instantiate(game.scene(), "templates/enemies/EnemyClassic", at,
                                                   Quat::LookRotation(ahead * -1.0f));
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().ToString());
    if (!made.ok()) return nullptr;
    Enemy* enemy = made.value()->GetComponent<Enemy>();
    enemy->enemyType = type;
    if (enemy->aiScript) enemy->aiScript->isStatic = true;
    if (Level::instance) Level::instance->allEnemies.emplace_back(enemy);
    return enemy;
  }

  static Transform* Part(Enemy* enemy, const char* name) {
    Transform* t = enemy->transform()->FindDescendant(name);
    EXPECT_NE(t, nullptr) << name;
    return t;
  }

  // A static box on `layer` whose near face is the plane through `face`
  // perpendicular to `normalAway` (pointing from the face into the box).
  SceneObject* PlaceSlab(int layer, Vec3 face, Vec3 normalAway, Vec3 size = {4, 4, 0.2f}) {
    SceneObject* slab = game.scene().CreateObject("TestSlab");
    slab->SetLayer(layer);
    slab->transform()->SetRotation(Quat::LookRotation(normalAway));
    slab->transform()->SetPosition(face + normalAway * (size.z * 0.5f));
    slab->transform()->SetLocalScale(size);
    slab->AddComponent<BoxCollider>();
    return slab;
  }

  // A booster made in code, named like an asset.
  static std::shared_ptr<Booster> MakeBooster(const char* assetName, WeaponMode mode, const char* shellPrefab = "") {
    auto booster = std::make_shared<Booster>();
    booster->assetName = assetName;
    booster->boosterName = assetName;
    booster->weaponMode = mode;
    booster->shellPrefab.path = shellPrefab;
    return booster;
  }
  static std::shared_ptr<Booster> AutoAim() {
    auto booster = MakeBooster("OnlyHeadshots", WeaponMode::default_throw);
    booster->autoAim = true;
    return booster;
  }

  GameHarness game;
  Fighter* fighter = nullptr;
  WeaponHandler* weapon = nullptr;
};

}  // namespace kp::test
