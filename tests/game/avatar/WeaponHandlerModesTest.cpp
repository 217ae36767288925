/*
 * Arms each weapon mode in a scene built in code and checks where the model, the muzzle and the
 * shell hang, which animator serves as the hands, and that SetDefaultWeapon brings the plain knife
 * back. The assets are small JSON files in a temporary folder, so the paths and muzzle names
 * written in SetUp must match those in the case table. Boosters arrive in two ways, directly
 * through ChangeWeaponMode or through a skin given to SetKnifePrefab, and the last tests cover how
 * the two interact.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FighterTestScene.h"
#include "avatar/Shell.h"
#include "boosters/Booster.h"
#include "onboarding/GameComponents.h"
#include "platform/assets/Assets.h"
#include "platform/log/LogCapture.h"
#include "platform/render/Camera.h"
#include "platform/scene/TypeRegistry.h"
#include "shop/KnifeSkin.h"
#include "support/TempAssets.h"

namespace kp::test {
namespace {

// The plain hands with the parameters a weapon change sets.
std::shared_ptr<const AnimatorController> WeaponHandsController() {
  // The shared controller is copied first, so the state and parameters added here do not reach
  // other users of HandsController.
  auto controller = std::make_shared<AnimatorController>(*HandsController());
  AnimationClip take;
  take.name = "Take Weapon";
  take.length = 0.5f;
  controller->AddState(take);
  controller->AddParameter("Attack speed", AnimatorParameterType::Float, 1);
  controller->AddParameter("Run speed", AnimatorParameterType::Float, 1);
  // No transition on this trigger is added here. The arming test reads it after a step, as the
  // sign that the hands were told to take the knife again.
  controller->AddParameter("take_weapon", AnimatorParameterType::Trigger);
  return controller;
}

// The avatar scene built in code with the hands' holders, a main camera, and
// small weapon, shell and booster assets of its own.
class WeaponModes : public FighterScene {
 protected:
  void SetUp() override {
    FighterScene::SetUp();
    // The JSON below names components such as Shell and Animator by type, so the types have to be
    // registered before a template is instantiated.
    RegisterGameComponents(registry);
    // The muzzle lies two levels below the root, so a search of the root's direct children would
    // miss it.
    Write("weapons/Gun", R"json({"objects": [{"name": "Gun", "children": [
        {"name": "Body", "children": [{"name": "Bullet start (no rename)", "position": [0, 0.1, 0.5]}]}]}]})json");
    // Its own hands animate a child, so the model keeps the booster's placement.
    Write("weapons/Bow", R"json({"objects": [{"name": "Bow", "children": [{"name": "Rig",
        "components": [{"type": "Animator", "fields": {"controller": {"name": "bow",
          "parameters": [{"name": "Attack speed", "type": "Float", "default": 1},
                         {"name": "Run speed", "type": "Float", "default": 1}]}}}],
        "children": [{"name": "Stock", "children": [{"name": "shellSpawnPoint", "position": [0, 0, 0.4]}]}]}]}]})json");
    // One template serves all three paths: a body that starts switched off, and a Shell whose rg
    // is linked to it through the id.
    for (const char* shell : {"shells/Bolt", "knives/Plain", "knives/VipKnife"})
      Write(shell, R"json({"objects": [{"name": "Shell", "components": [
          {"type": "Rigidbody", "id": "body", "enabled": false},
          {"type": "Shell", "fields": {"rg": {"ref": "body"}}}]}]})json");
    // Armed through the vip skin in the tests below: a thrown shell with no weapon model.
    Write("boosters/Vip", R"json({"weaponMode": "weapon_throw", "shellPrefab": "shells/Bolt", "shellPosition": [0, 0, 0.2]})json");

    hands->SetController(WeaponHandsController());
    SceneObject* main = h.Create("Main Camera");
    ui->mainCamera = main->AddComponent<Camera>();
    Transform* handsAt = hands->transform();
    weapon->defaultHands = hands;
    SceneObject* shellHolder = h.Create("shellHolder", handsAt);
    SceneObject* weaponsHolder = h.Create("weaponsHolder", handsAt);
    weapon->shellHolder = Handle<Transform>(shellHolder->transform(), shellHolder);
    weapon->weaponsHolder = Handle<Transform>(weaponsHolder->transform(), weaponsHolder);
    weapon->knifePrefab.path = "knives/Plain";
    AddStraightPath(3);
    Begin(100);
    // Only now: the game controller would look for its settings here.
    h.engine().AddSystem(&assets);
    // Follows AddSystem because the knife's template is one of the files that assets serves.
    weapon->SpawnKnife();
    // Some modes move the hands to the booster's weaponPosition. The arming test compares with
    // this value to see that they return.
    restPosition = hands->transform()->localPosition();
    ASSERT_TRUE(weapon->currentShell) << "the plain knife is in the hand";
  }

  void TearDown() override {
    // The assets member is destroyed before the harness, which belongs to the base class, so the
    // engine has to drop its pointer to it first.
    h.engine().RemoveSystem(&assets);
    FighterScene::TearDown();
  }

  void Write(const std::string& path, const std::string& json) { files.Write(path + ".json", json); }

  static std::shared_ptr<Booster> Make(const char* name, WeaponMode mode, const char* model) {
    auto booster = std::make_shared<Booster>();
    booster->assetName = name;
    booster->weaponMode = mode;
    booster->weaponPrefab.path = model;
    booster->shellPrefab.path = "shells/Bolt";
    booster->weaponPosition = {0.1f, -0.2f, 0.3f};
    booster->weaponEuler = {0, 15, 0};
    booster->shellPosition = {0, 0.05f, 0.1f};
    // Differs from the default of 1 in both controllers, so an attack speed that was never applied
    // would be noticed.
    booster->animationAttackSpeed = 1.7f;
    return booster;
  }

  std::shared_ptr<KnifeSkin> Skin(const char* name, const char* prefab, const char* booster = "") {
    auto skin = std::make_shared<KnifeSkin>();
    skin->name = name;
    skin->skinPrefab.path = prefab;
    // The booster's path goes second, which is where a vip skin names the weapon it arms.
    skin->additionalData = {"", booster};
    return skin;
  }

  // The order of these members matters: assets is built from the registry and the files' root, so
  // both must come before it, and they are destroyed after it.
  TypeRegistry registry;
  TempAssets files{"weapon-modes"};
  Assets assets{registry, h.engine().layers(), files.root()};
  Vec3 restPosition;
};

struct ModeCase {
  const char* name;
  WeaponMode mode;
  const char* model;
  bool underCamera;     // the model hangs from the main camera (its own hands), else from weaponsHolder
  const char* muzzle;   // weaponBulletStart's name; "" for none
  bool shellInHand;     // a booster shell waits in the hand
  bool ownHands;        // the model's animator becomes the hands
};

class WeaponModeArm : public WeaponModes, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WeaponModeArm, ArmingBuildsTheWeaponAndTheKnifeComesBackWhole) {
  const ModeCase& c = GetParam();
  auto booster = Make(c.name, c.mode, c.model);
  // The same knife object has to last through the whole change. The handle must still be true
  // while the booster is armed and must equal currentShell at the end, so a freshly spawned copy
  // would fail.
  Handle<SceneObject> knife = weapon->currentShell;
  weapon->ChangeWeaponMode(booster, false);

  EXPECT_EQ(weapon->currentWeaponMode, c.mode);
  EXPECT_EQ(weapon->currentBooster, booster);
  EXPECT_FALSE(weapon->shellHolder->gameObject()->activeSelf());
  EXPECT_TRUE(knife) << "put away, not thrown away";
  if (c.model[0] != '\0') {
    ASSERT_TRUE(weapon->currentWeapon);
    Transform* expectedParent = c.underCamera ? ui->mainCamera->transform() : weapon->weaponsHolder.get();
    EXPECT_EQ(weapon->currentWeapon->transform()->parent(), expectedParent);
  } else {
    EXPECT_FALSE(weapon->currentWeapon);
  }
  if (c.muzzle[0] != '\0') {
    ASSERT_TRUE(weapon->weaponBulletStart);
    EXPECT_EQ(weapon->weaponBulletStart->gameObject()->name(), c.muzzle);
    EXPECT_TRUE(weapon->weaponBulletStart->IsChildOf(weapon->currentWeapon->transform()));
  }
  EXPECT_EQ(static_cast<bool>(weapon->instancedShellBooster), c.shellInHand);
  if (c.shellInHand) {
    // A crossbow's bolt waits on the muzzle and so moves with the model, while a thrown booster
    // has no model and its shell hangs from weaponsHolder.
    Transform* holder = c.mode == WeaponMode::crossbow ? weapon->weaponBulletStart.get() : weapon->weaponsHolder.get();
    EXPECT_EQ(weapon->instancedShellBooster->transform()->parent(), holder);
    EXPECT_EQ(weapon->instancedShellBooster->transform()->localPosition(), booster->shellPosition);
  }
  // When the model brings its own hands, its animator takes over handAnim and the plain hands are
  // hidden. The attack speed must then be set on whichever animator is in use, so it is read
  // through handAnim.
  EXPECT_EQ(weapon->handAnim.get() != hands, c.ownHands);
  EXPECT_EQ(hands->gameObject()->activeSelf(), !c.ownHands);
  EXPECT_FLOAT_EQ(weapon->handAnim->GetFloat("Attack speed"), booster->animationAttackSpeed);
  // A model held by the plain hands is placed by moving the hands themselves. The crossbow has its
  // own, so there the placement goes on the model.
  if (c.mode == WeaponMode::weapon_shot || c.mode == WeaponMode::boss_kill_cutscene) {
    EXPECT_EQ(hands->transform()->localPosition(), booster->weaponPosition);
  }
  if (c.mode == WeaponMode::crossbow) {
    EXPECT_EQ(weapon->currentWeapon->transform()->localPosition(), booster->weaponPosition);
  }

  weapon->SetDefaultWeapon(true, true);
  h.Step();
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::default_throw);
  EXPECT_FALSE(weapon->currentBooster);
  EXPECT_FALSE(weapon->currentWeapon);
  EXPECT_FALSE(weapon->instancedShellBooster);
  EXPECT_EQ(weapon->handAnim.get(), hands);
  EXPECT_TRUE(hands->gameObject()->activeSelf());
  EXPECT_TRUE(weapon->shellHolder->gameObject()->activeSelf());
  EXPECT_EQ(weapon->currentShell, knife);
  EXPECT_FLOAT_EQ(hands->GetFloat("Attack speed"), WeaponHandler::kDefaultAttackSpeed);
  EXPECT_EQ(hands->transform()->localPosition(), restPosition);
  EXPECT_TRUE(hands->GetTrigger("take_weapon"));
}

// Gun and Bazuka share a model, and neither has a shell waiting after arming; the Bazuka's rocket
// takes a separate SpawnBoosterShell call. OwnHands and Crossbow share the Bow and differ in the
// bolt that waits on the crossbow's muzzle.
INSTANTIATE_TEST_SUITE_P(
    Modes, WeaponModeArm,
    ::testing::Values(ModeCase{"Gun", WeaponMode::weapon_shot, "weapons/Gun", false, "Bullet start (no rename)", false, false},
                      ModeCase{"Bazuka", WeaponMode::boss_kill_cutscene, "weapons/Gun", false, "Bullet start (no rename)", false, false},
                      ModeCase{"Thrown", WeaponMode::weapon_throw, "", false, "", true, false},
                      ModeCase{"OwnHands", WeaponMode::hands_shot, "weapons/Bow", true, "shellSpawnPoint", false, true},
                      ModeCase{"Crossbow", WeaponMode::crossbow, "weapons/Bow", true, "shellSpawnPoint", true, true}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST_F(WeaponModes, AGunShotLeavesFromTheMuzzle) {
  weapon->ChangeWeaponMode(Make("Gun", WeaponMode::weapon_shot, "weapons/Gun"), false);
  // No frame runs between Throw and the distance check, so the shot is still at its starting point
  // and can be compared closely with the muzzle.
  const Vec3 muzzle = weapon->weaponBulletStart->position();
  weapon->Throw(muzzle + Vec3{0, 0, 10}, false, nullptr);
  Shell* shot = nullptr;
  // The knife that was put away is a Shell as well and has to be skipped.
  for (Shell* s : h.scene().FindObjectsOfType<Shell>())
    if (s->gameObject() != weapon->currentShell.get()) shot = s;
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->transform()->parent(), nullptr);
  EXPECT_LT(Vec3::Distance(shot->transform()->position(), muzzle), 1e-4f);
}

TEST_F(WeaponModes, AVipSkinArmsItsBoosterAndAnotherSkinPutsItAway) {
  weapon->SetKnifePrefab(Skin("vip", "knives/VipKnife", "boosters/Vip"));
  ASSERT_TRUE(weapon->currentBooster);
  EXPECT_EQ(weapon->currentBooster->assetName, kVipBoosterName);
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::weapon_throw);
  EXPECT_TRUE(weapon->instancedShellBooster);

  weapon->SetKnifePrefab(Skin("steel", "knives/Plain"));
  EXPECT_FALSE(weapon->currentBooster);
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::default_throw);
  EXPECT_FALSE(weapon->instancedShellBooster);
  EXPECT_TRUE(weapon->shellHolder->gameObject()->activeSelf());
  EXPECT_TRUE(weapon->currentShell);
}

TEST_F(WeaponModes, TheVipSkinChosenDuringABoosterWaitsForItsEnd) {
  auto frost = Make("Frost", WeaponMode::weapon_throw, "");
  weapon->ChangeWeaponMode(frost, true);
  // The skin itself is taken over at once and only its booster is held back, so shellSkin and
  // currentBooster belong to different choices until frost ends.
  weapon->SetKnifePrefab(Skin("vip", "knives/VipKnife", "boosters/Vip"));
  EXPECT_EQ(weapon->currentBooster, frost) << "the booster weapon stays";
  EXPECT_EQ(weapon->shellSkin->GetName(), "vip");

  // The default weapon is asked for, but the remembered skin brings its own booster, so the mode
  // ends as weapon_throw and not default_throw.
  weapon->SetDefaultWeapon(false, true);  // the booster ends
  ASSERT_TRUE(weapon->currentBooster);
  EXPECT_EQ(weapon->currentBooster->assetName, kVipBoosterName);
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::weapon_throw);
}

TEST_F(WeaponModes, AVipSkinWithoutAReadableBoosterKeepsItsKnife) {
  LogCapture log(LogCapture::Console::Silence);
  // SetUp writes no such booster file, so loading it fails. The knife template does exist, and the
  // skin falls back to an ordinary throw with a warning.
  weapon->SetKnifePrefab(Skin("vip", "knives/VipKnife", "boosters/Missing"));
  EXPECT_FALSE(weapon->currentBooster);
  EXPECT_EQ(weapon->currentWeaponMode, WeaponMode::default_throw);
  ASSERT_TRUE(weapon->currentShell);
  EXPECT_TRUE(weapon->currentShell->transform()->IsChildOf(weapon->shellHolder.get()));
  EXPECT_GE(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace kp::test
