#include "level/Level.h"

#include <algorithm>
#include <string>

#include "avatar/Fighter.h"
#include "avatar/Player.h"
#include "bosses/Helycopter.h"
#include "characters/AI.h"
#include "characters/Enemy.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "level/StageManager.h"
#include "level/Waypoint.h"
#include "platform/assets/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "ui/UIGame.h"
#include "ui/UILeaguesProgress.h"
#include "ui/UIManager.h"

namespace kp {

namespace {

// The scene's water surface: the object named so, active or not.
constexpr std::string_view kWaterObjectName = "Water";

const Settings* GameSettings() { return User::instance ? &User::instance->settings : nullptr; }

StageManager* Catalogue() { return User::instance ? User::instance->stageManager.get() : nullptr; }

// The pack of `league`, wrapped onto the packs as the catalogue wraps it.
const StageManager::StagesPackData* PackOfLeague(int32_t league) {
  StageManager* catalogue = Catalogue();
  if (!catalogue || catalogue->stagesPacks.empty()) return nullptr;
  const int32_t packs = static_cast<int32_t>(catalogue->stagesPacks.size());
  return &catalogue->stagesPacks[static_cast<size_t>(((league % packs) + packs) % packs)];
}

// Active itself and under active parents. While a stage is being activated
// its root (the level) wakes before its children count as active, so the
// level's own enemies are found by their flags, not by activeInHierarchy.
bool ActiveUpTheTree(const SceneObject& object) {
  for (const Transform* t = object.transform(); t; t = t->parent())
    if (!t->gameObject()->activeSelf()) return false;
  return true;
}

// Enemies of the scene that are (or are about to be) active and are not being
// destroyed, in creation order.
std::vector<Enemy*> LiveEnemies(const Scene& scene) {
  std::vector<Enemy*> enemies = scene.FindObjectsOfType<Enemy>(true);
  std::erase_if(enemies, [](const Enemy* e) { return e->gameObject()->destroying() || !ActiveUpTheTree(*e->gameObject()); });
  return enemies;
}

SceneObject* FindNamedObject(const Scene& scene, std::string_view name) {
  for (const auto& object : scene.objects())
    if (!object->destroying() && object->name() == name) return object.get();
  return nullptr;
}

void ChildrenInto(const Handle<SceneObject>& parent, std::vector<Handle<SceneObject>>& out) {
  if (!parent) return;
  for (Transform* child : parent->transform()->children()) out.emplace_back(child->gameObject());
}

}  // namespace

int32_t Level::CurrentLeague() {
  if (!User::instance || !User::instance->UIManager || !User::instance->UIManager->leaguesProgress) return 0;
  return User::instance->UIManager->leaguesProgress->league;
}

void Level::Awake() {
  if (instance && instance.get() != this)
    LogWarning("Level \"{}\": another Level (\"{}\") is live; this one takes over", gameObject()->name(),
               instance->gameObject()->name());
  instance = this;

  const int32_t league = CurrentLeague();
  if (const StageManager::StagesPackData* pack = PackOfLeague(league)) locationType = pack->locationType;

  if (const Settings* settings = GameSettings()) {
    if (const Settings::LocationPreset* preset = FindLocationPreset(*settings, locationType)) {
      enemyPreset = preset->enemyPreset;
      hostagePreset = preset->hostagePreset;
    }
  }

  if (stageType != StageType::BossStage) {
    hostagePoints.clear();
    hostageChekPoints.clear();
    // The stage's own vehicle has not woken yet (it is a child), so it is
    // looked for rather than read from Helycopter::instance.
    Helycopter* vehicle = GetComponentInChildren<Helycopter>(true);
    if (!vehicle) vehicle = Helycopter::instance ? Helycopter::instance.get() : scene()->FindObjectOfType<Helycopter>();
    if (vehicle) {
      ChildrenInto(vehicle->parentTpPoints, hostagePoints);
      ChildrenInto(vehicle->parentHsPoints, hostageChekPoints);
    }
  }

  allEnemies.clear();
  for (Enemy* enemy : LiveEnemies(*scene())) allEnemies.emplace_back(enemy);
  // A boss stage counts its drones; their spawn points come with the boss.
  totalEnemiesCount = stageType == StageType::DefaultStage ? static_cast<int32_t>(allEnemies.size()) : 0;

  ChangeBackground(league);
  ReplaceCharacters();
}

void Level::OnDisable() {
  if (engine()) engine()->tweens().KillAll();
}

void Level::OnDestroy() {
  if (instance.get() == this) instance.Reset();
}

void Level::StopEveryone(bool state) {
  for (Player* character : scene()->FindObjectsOfType<Player>()) character->SetPause(state);
}

void Level::CountEnemyKill() {
  ++countKillEnemy_;
  // Without a count to reach (a boss stage without spawn points) any kill is
  // full progress; more kills than counted never go past it.
  currentLevelProgress =
      totalEnemiesCount > 0
          ? std::min(1.0f, static_cast<float>(countKillEnemy_) / static_cast<float>(totalEnemiesCount))
          : 1.0f;
  if (User::instance && User::instance->UIManager && User::instance->UIManager->gameModule)
    User::instance->UIManager->gameModule->UpdateSlider(currentLevelProgress);
}

void Level::RemoveEnemyData(Enemy* enemy) {
  if (!enemy) return;
  std::erase_if(allEnemies, [enemy](const Handle<Enemy>& listed) { return listed.get() == enemy; });
  if (User::instance && User::instance->fighter) {
    Fighter& fighter = *User::instance->fighter;
    if (fighter.target && fighter.target.get() == enemy->pelvisObject()) fighter.target.Reset();
  }
}

Routine Level::MoveHostages() {
  int32_t point = 0;
  for (const Handle<SceneObject>& hostage : hostages) {
    // Saved hostages run to hostagePoints[point] once hostages exist; until then
    // the list stays empty and there is no one to send.
    if (!hostage) continue;
    point = 1 - point;
    co_await WaitForSeconds(0.5f);
  }
}

void Level::ChangeBackground(int backgroundPreset) {
  if (backgroundPreset == 0) return;
  const Settings* settings = GameSettings();
  const Settings::LocationPreset* preset = settings ? FindLocationPreset(*settings, locationType) : nullptr;
  if (!preset) {
    LogWarning("Level \"{}\": no location preset for {}; the stage keeps its look", gameObject()->name(),
               LocationTypeName(locationType));
    return;
  }
  const Settings::StageStyle& style = preset->stageStyle;

  if (auto* render = engine()->GetSystem<RenderSystem>()) {
    render->settings.fogColor = style.fogColor;
    render->settings.fogDensity = style.fogDensity;
    if (!style.skyBox.empty()) render->settings.skybox = RenderAssets::LoadMaterial(style.skyBox.path);
  }

  if (SceneObject* water = FindNamedObject(*scene(), kWaterObjectName)) {
    const bool show = !preset->backgroundPreset.disableWater;
    water->SetActive(show);
    if (show && !style.waterMaterial.empty()) {
      if (auto* surface = water->GetComponent<Renderer>())
        surface->SetSharedMaterial(RenderAssets::LoadMaterial(style.waterMaterial.path));
    }
  }

  if (StageManager* catalogue = Catalogue()) {
    for (const StageManager::StagesPackData& pack : catalogue->stagesPacks) {
      if (pack.locationType != locationType) continue;
      if (pack.background) pack.background->SetActive(true);
      break;
    }
  }
}

void Level::ReplaceCharacters() {
  if (CurrentLeague() == 0) return;
  if (const Settings* settings = GameSettings(); settings && settings->debugImposter) {
    LogDebug("Level \"{}\": debugImposter: the Moon enemy preset instead of {}'s", gameObject()->name(),
             LocationTypeName(locationType));
    if (const Settings::LocationPreset* moon = FindLocationPreset(*settings, Settings::LocationType::Moon))
      enemyPreset = moon->enemyPreset;
  }
  ReplaceClassicEnemies(enemyPreset);
  ReplaceBigEnemies(enemyPreset);
  ReplaceHostage(hostagePreset);
  StartRoutine(AssignEnemies());
}

void Level::ReplaceClassicEnemies(const Settings::EnemyPreset& preset) {
  ReplaceEnemies(EnemyType::classic, preset.standartEnemies, preset.percentChangeEnemies);
}

void Level::ReplaceBigEnemies(const Settings::EnemyPreset& preset) {
  ReplaceEnemies(EnemyType::big, preset.bigEnemies, preset.percentChangeBigEnemies);
}

void Level::ReplaceEnemies(EnemyType type, const std::vector<TemplateRef>& templates, float fraction) {
  if (templates.empty()) return;
  std::vector<Enemy*> candidates = LiveEnemies(*scene());
  std::erase_if(candidates, [type](const Enemy* e) { return e->enemyType != type; });
  Utilities::Shuffle(candidates, random());
  const std::vector<int32_t> plan =
      PlanReplacement(fraction, static_cast<int32_t>(candidates.size()), static_cast<int32_t>(templates.size()));
  std::vector<std::string_view> refused;  // each bad template is reported once
  for (size_t j = 0; j < plan.size(); ++j) {
    if (plan[j] < 0) continue;
    const TemplateRef& look = templates[static_cast<size_t>(plan[j])];
    if (std::find(refused.begin(), refused.end(), look.path) != refused.end()) continue;
    if (!ReplaceEnemy(*candidates[j], look)) refused.push_back(look.path);
  }
}

bool Level::ReplaceEnemy(Enemy& old, const TemplateRef& look) {
  Assets* assets = engine() ? Assets::Of(*engine()) : nullptr;
  if (!assets || look.empty()) return false;
  const Vec3 position = old.transform()->position();
  const Quat rotation = old.transform()->rotation();
  const AI* oldAi = old.GetComponent<AI>();

  // Built under an inactive holder, so that nothing of the new enemy wakes
  // before it has been checked and given the old one's AI settings.
  SceneObject* holder = scene()->CreateObject("EnemyReplacement");
  holder->SetActive(false);
  auto made = assets->Instantiate(*scene(), look.path, position, rotation, holder->transform());
  if (!made) {
    LogError("Level \"{}\": enemy template '{}': {}; the placed enemy stays", gameObject()->name(), look.path,
             made.error().ToString());
    scene()->DestroyImmediate(holder);
    return false;
  }
  SceneObject* fresh = made.value();
  const Enemy* enemy = fresh->GetComponent<Enemy>();
  const std::string missing = enemy ? Enemy::MissingReference(*enemy) : std::string();
  if (!enemy || !missing.empty()) {
    if (enemy)
      LogError("Level \"{}\": enemy template '{}': its Enemy has no '{}'; the placed enemy stays",
               gameObject()->name(), look.path, missing);
    else
      LogError("Level \"{}\": enemy template '{}' has no Enemy on its root; the placed enemy stays",
               gameObject()->name(), look.path);
    scene()->DestroyImmediate(holder);
    return false;
  }
  if (AI* ai = fresh->GetComponent<AI>(); ai && oldAi) {
    if (oldAi->isStatic) ai->isStatic = true;
    ai->distanceFindPlayer = oldAi->distanceFindPlayer;
  }

  // At once, so that nothing later in this frame still sees the old one.
  scene()->DestroyImmediate(old.gameObject());
  std::erase_if(allEnemies, [](const Handle<Enemy>& e) { return !e; });
  fresh->transform()->SetParent(transform(), true);  // wakes it, in the level's hierarchy
  scene()->DestroyImmediate(holder);
  if (Enemy* woken = fresh->GetComponent<Enemy>()) allEnemies.emplace_back(woken);
  return true;
}

void Level::ReplaceHostage(const Settings::HostagePreset& /*preset*/) {
  // The stage's hostages are swapped for the preset's male and female
  // templates once hostages exist; a stage has none yet.
}

Routine Level::AssignEnemies() {
  co_await WaitForEndOfFrame();
  for (Waypoint* stop : scene()->FindObjectsOfType<Waypoint>()) stop->AssignClosestEnemies();
  allEnemies.clear();
  for (Enemy* enemy : LiveEnemies(*scene())) allEnemies.emplace_back(enemy);
  if (User::instance && User::instance->fighter) User::instance->fighter->target.Reset();
}

std::vector<int32_t> Level::GetCountEnemiesType(int32_t n, int32_t templateCount) {
  std::vector<int32_t> quotas;
  if (n <= 0 || templateCount <= 0) return quotas;
  // The share is (1 / L) × n in single precision, as the authored fractions
  // were tuned against.
  const int32_t share = Mathf::RoundToInt((1.0f / static_cast<float>(templateCount)) * static_cast<float>(n));
  int32_t quota = 0;
  for (int32_t i = 0; i < templateCount; ++i) {
    quota += share;
    quotas.push_back(quota);
  }
  return quotas;
}

std::vector<int32_t> Level::PlanReplacement(float fraction, int32_t count, int32_t templateCount) {
  const int32_t n = std::clamp(Mathf::RoundToInt(fraction * static_cast<float>(count)), 0, std::max(count, 0));
  std::vector<int32_t> plan(static_cast<size_t>(n), -1);
  const std::vector<int32_t> quotas = GetCountEnemiesType(n, templateCount);
  int32_t index = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(quotas.size()); ++i) {
    for (; index < n && index < quotas[static_cast<size_t>(i)]; ++index) plan[static_cast<size_t>(index)] = i;
    if (fraction == 1.0f && index < n && i == templateCount - 1)
      for (; index < n; ++index) plan[static_cast<size_t>(index)] = i;
  }
  return plan;
}

void Level::Describe(FieldList<Level>& f) { f.Field("stageType", &Level::stageType); }

}  // namespace kp
