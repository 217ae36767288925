/*
 * Assembles the engine, its systems and the desktop services, loads scenes by name and takes
 * everything down again. The constructor works in dependency order: registry and layers before
 * Assets, Assets before the physics settings, input before the interface. Shutdown empties the
 * scenes while the systems still exist, then detaches the systems from the engine. The destructor
 * calls it too, so an explicit call beforehand is optional.
 */
#include "onboarding/GameRuntime.h"

#include "onboarding/GameComponents.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/scenes/SceneManager.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/ui/UiSystem.h"
#include "services/DesktopReachability.h"
#include "services/EventsManager.h"
#include "services/GameServices.h"
#include "services/LocalAnalytics.h"
#include "services/RecordedAnalytics.h"

namespace kp {

GameRuntime::GameRuntime(const GameRuntimeOptions& options) {
  engine_ = std::make_unique<Engine>(options.seed);
  // An empty dataDir means nothing is opened on disk here: no prefs file, and further down the
  // recorded analytics instead of the file-backed one.
  if (!options.dataDir.empty())
    engine_->SetPrefs(std::make_unique<Prefs>(Prefs::OpenFile(options.dataDir / "prefs.sqlite")));

  registry_ = std::make_unique<TypeRegistry>();
  RegisterGameComponents(*registry_);
  const std::filesystem::path root = options.assetsRoot.empty() ? Assets::DefaultRoot() : options.assetsRoot;
  // Runs before Assets is constructed, because Assets receives the engine's layer table. A failed
  // load is only a warning.
  if (auto layers = LoadLayerTable(root / "settings/layers.json", engine_->layers()); !layers.ok())
    LogWarning("{}; the built-in layer names stay", layers.error().ToString());
  assets_ = std::make_unique<Assets>(*registry_, engine_->layers(), root);
  engine_->AddSystem(assets_.get());

  PhysicsSettings physicsSettings;
  // Resolving first separates two cases: an absent settings file quietly leaves the defaults,
  // while one that exists but fails to load also logs a warning.
  if (assets_->Resolve("settings/physics", {".json"}).ok()) {
    if (auto loaded = assets_->LoadData<PhysicsSettings>("settings/physics", "PhysicsSettings"); loaded.ok())
      physicsSettings = loaded.value();
    else
      LogWarning("{}; default physics settings", loaded.error().ToString());
  }
  physics_ = std::make_unique<PhysicsWorld>(*engine_, physicsSettings);
  // Input first: the interface reads what it polled in the same frame.
  input_ = std::make_unique<Input>();
  engine_->AddSystem(input_.get());
  ui_ = std::make_unique<UiSystem>(*engine_, *input_);
  engine_->AddSystem(ui_.get());
  render_ = std::make_unique<RenderSystem>(*engine_);
  engine_->AddSystem(render_.get());
  // A null loader skips OpenGL without a warning; the message appears only when a loader was given
  // and initialization failed.
  if (options.glLoader && !render_->InitializeGl(options.glLoader)) LogWarning("No OpenGL device: nothing is drawn");
  render_->SetScreenSize(options.screenWidth, options.screenHeight);
  audio_ = AudioSystem::Create(*engine_, options.silentAudio);

  haptics_ = std::make_unique<DesktopHaptics>();
  reachability_ = std::make_unique<DesktopReachability>(options.offline ? NetworkReachability::None
                                                                        : NetworkReachability::Any);
  if (options.dataDir.empty()) analytics_ = std::make_unique<RecordedAnalytics>();
  else analytics_ = std::make_unique<LocalAnalytics>(options.dataDir / "analytics.jsonl");
  events_ = std::make_unique<EventsManager>(*analytics_, *reachability_);
  services_ = std::make_unique<GameServices>(*haptics_, *events_, *reachability_);
  engine_->AddSystem(services_.get());

  scenes_ = std::make_unique<SceneManager>(*engine_, *assets_);
}

GameRuntime::~GameRuntime() { Shutdown(); }

bool GameRuntime::LoadScene(const std::string& name) {
  // The build list is read on the first load, not in the constructor. If that fails, a later call
  // tries again for as long as the scene count is still zero.
  if (scenes_->sceneCount() == 0) {
    if (auto list = scenes_->LoadBuildList(); !list.ok()) {
      LogError("{}", list.error().ToString());
      return false;
    }
  }
  if (auto loaded = scenes_->LoadScene(name); !loaded.ok()) {
    LogError("{}", loaded.error().ToString());
    return false;
  }
  return true;
}

void GameRuntime::Shutdown() {
  // Makes repeated calls harmless, which the destructor relies on after an explicit shutdown.
  if (shutDown_) return;
  shutDown_ = true;
  engine_->NotifyApplicationQuit();
  // Saved after the quit notification so that preferences written by its handlers are included.
  engine_->prefs().Save();
  // Swapping in an empty scene takes the loaded one away while physics, audio and services are
  // still attached. Persistent objects live in a separate scene and are destroyed explicitly.
  engine_->ReplaceScene("Quit", -1, [](Scene&) {});
  if (Scene* persistent = engine_->persistentScene()) persistent->DestroyAll();
  // Flushed after the objects are gone, so events they report during teardown are written as well.
  analytics_->Flush();
  scenes_.reset();
  // AddSystem was given raw pointers, so the engine has to let go of each system before its owner
  // is destroyed. The order is roughly the reverse of construction, with Assets last.
  engine_->RemoveSystem(services_.get());
  // Audio is the one system tested for null before removal.
  if (audio_) engine_->RemoveSystem(audio_.get());
  audio_.reset();
  engine_->RemoveSystem(render_.get());
  engine_->RemoveSystem(ui_.get());
  engine_->RemoveSystem(input_.get());
  engine_->RemoveSystem(physics_.get());
  engine_->RemoveSystem(assets_.get());
  render_->ShutdownDevice();
}

}  // namespace kp
