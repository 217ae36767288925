#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>



namespace kp {

class Analytics;
class Assets;
class AudioSystem;
class DesktopHaptics;
class DesktopReachability;
class Engine;
class EventsManager;
class GameServices;
class Input;
class PhysicsWorld;
class RenderSystem;
class SceneManager;
class TypeRegistry;
class UiSystem;

struct GameRuntimeOptions {
  std::uint64_t seed = 1;
  // The player's data folder (prefs.sqlite, analytics.jsonl). Empty: preferences
  // and analytics live in memory.
  std::filesystem::path dataDir;
  bool offline = false;      // the network is unreachable from the start
  bool silentAudio = true;   // record sound instead of playing it
  int screenWidth = 720;     // pixels; a portrait phone
  int screenHeight = 1280;
  // Loads OpenGL functions to draw with (a window's or the offscreen context's).
  // Null: no drawing, everything else as usual.
  void* (*glLoader)(const char* name) = nullptr;
  std::filesystem::path assetsRoot;  // empty: the project's assets
};

// Everything a run of the game needs, built in the order the frame uses it:
// the engine with its prefs, every component type, the layer table, assets,
// physics, input, the interface, rendering, sound, the scene list and the outside
// services. The application and the game tests boot the game through it, so a
// test plays the very scene a player plays. Main thread only.
class GameRuntime {
 public:
  explicit GameRuntime(const GameRuntimeOptions& options = {});
  ~GameRuntime();
  GameRuntime(const GameRuntime&) = delete;
  GameRuntime& operator=(const GameRuntime&) = delete;

  // Loads the build list and the scene of that name ("Game"). False, logged,
  // when either fails.
  bool LoadScene(const std::string& name = "Game");
  // Saves what the game saves on quit and takes the scene down while the
  // systems it reaches still exist.
  void Shutdown();

  Engine& engine() const { return *engine_; }
  Assets& assets() const { return *assets_; }
  Input& input() const { return *input_; }
  UiSystem& ui() const { return *ui_; }
  RenderSystem& render() const { return *render_; }
  PhysicsWorld& physics() const { return *physics_; }
  SceneManager& scenes() const { return *scenes_; }
  AudioSystem* audio() const { return audio_.get(); }
  DesktopHaptics& haptics() const { return *haptics_; }
  DesktopReachability& reachability() const { return *reachability_; }
  Analytics& analytics() const { return *analytics_; }
  EventsManager& events() const { return *events_; }

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<TypeRegistry> registry_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<RenderSystem> render_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<DesktopHaptics> haptics_;
  std::unique_ptr<DesktopReachability> reachability_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<EventsManager> events_;
  std::unique_ptr<GameServices> services_;
  bool shutDown_ = false;
};

}  // namespace kp
