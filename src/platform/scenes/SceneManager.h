#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/LoadResult.h"
#include "platform/engine/EngineSystem.h"
#include "platform/scenes/AsyncOperation.h"

namespace kp {

class Assets;
class Engine;
class Template;
class TemplateLoad;

// One scene of the build: its name ("Game") and the resource path of its file ("scenes/Game").
struct SceneEntry {
  std::string name;
  std::string path;
};

// The build's scene list and scene loading. Scene files use the template
// format with any number of root objects. Objects kept with
// Scene::DontDestroyOnLoad survive every load.
//
// A load replaces the active scene: every disable and destroy call of the old
// scene runs before the first creation call of the new one. When the switch
// happens: at once when LoadScene is called between frames (start-up, tests,
// tools); when called from inside a frame (a component) or from a scene being
// built, at the end of the current frame, after deferred destruction.
//
// The manager adds itself to the engine's systems and removes itself when
// destroyed. The engine and the Assets must outlive it. Main thread only.
class SceneManager : public EngineSystem {
 public:
  SceneManager(Engine& engine, Assets& assets);
  ~SceneManager() override;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // The SceneManager of `engine`, or null.
  static SceneManager* Of(const Engine& engine);

  // Reads the scene list: {"scenes": ["scenes/Loading", "scenes/Game"]}; the
  // build index is the position in the list, the name the path's last part.
  LoadResult<void> LoadBuildList(std::string_view path = "scenes/build");
  const std::vector<SceneEntry>& scenes() const { return scenes_; }
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  // -1 for a name not in the list.
  int BuildIndexOf(std::string_view name) const;

  // The scene file is read and checked now; an error leaves the active scene as it is.
  LoadResult<void> LoadScene(int buildIndex);
  LoadResult<void> LoadScene(std::string_view name);

  // Never null; a scene not in the list gives an operation that is done with an error.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

  Assets& assets() const { return *assets_; }

  // --- EngineSystem. ---
  void OnFrameBegin() override;

 private:
  struct Pending {
    std::shared_ptr<AsyncOperation> operation;
    std::unique_ptr<TemplateLoad> load;
  };

  LoadError NoSuchScene(std::string what) const;
  void Switch(int buildIndex, std::shared_ptr<const Template> file, std::shared_ptr<AsyncOperation> operation);

  Engine* engine_;
  Assets* assets_;
  std::vector<SceneEntry> scenes_;
  std::string listFile_;
  std::vector<Pending> pending_;
  bool building_ = false;
};

}  // namespace kp
