/*
 * Turns the build's JSON list into named, indexed scenes and swaps the active scene for one of
 * them. Both ways of loading end in Switch, which hands the engine a callback that fills the new
 * scene from its template: LoadScene loads that template at once, while LoadSceneAsync queues a
 * Pending that OnFrameBegin steps until the load is done. Lookups by index and name read scenes_,
 * so LoadBuildList has to succeed before a load can find its scene. building_ marks that a scene
 * is being filled, which makes a nested request wait for the end of the frame.
 */
#include "platform/scenes/SceneManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "platform/assets/Assets.h"
#include "platform/assets/ResourcePath.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"

namespace kp {

SceneManager::SceneManager(Engine& engine, Assets& assets) : engine_(&engine), assets_(&assets) {
  engine_->AddSystem(this);
}

SceneManager::~SceneManager() { engine_->RemoveSystem(this); }

SceneManager* SceneManager::Of(const Engine& engine) { return engine.GetSystem<SceneManager>(); }

LoadResult<void> SceneManager::LoadBuildList(std::string_view path) {
  auto file = assets_->Resolve(path, {".json"});
  if (!file) return file.error();
  const std::string name = file.value().string();
  auto fail = [&](std::string pointer, std::string message) {
    return LoadError{name, std::move(pointer), 0, 0, std::move(message)};
  };
  nlohmann::json document;
  try {
    std::ifstream in(file.value(), std::ios::binary);
    // A file that cannot be opened reads as empty input, which parse rejects with an exception, so
    // it ends in the same kind of error as malformed JSON.
    document = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    return fail("", e.what());
  }
  if (!document.is_object() || !document.contains("scenes") || !document["scenes"].is_array())
    return fail("", "expected {\"scenes\": [\"<resource path>\", ...]}");
  std::vector<SceneEntry> scenes;
  const auto& list = document["scenes"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string pointer = "/scenes/" + std::to_string(i);
    if (!list[i].is_string()) return fail(pointer, "expected a scene's resource path");
    std::string scenePath = list[i].get<std::string>();
    if (std::string problem = ResourcePathProblem(scenePath); !problem.empty())
      return fail(pointer, "expected a resource path, found '" + scenePath + "': " + problem);
    size_t slash = scenePath.rfind('/');
    std::string sceneName = slash == std::string::npos ? scenePath : scenePath.substr(slash + 1);
    // Names must be unique because BuildIndexOf returns the first match: after "scenes/Game", an
    // entry "extra/Game" could not be reached by name.
    for (const SceneEntry& other : scenes)
      if (other.name == sceneName) return fail(pointer, "the scene name '" + sceneName + "' is listed twice");
    scenes.push_back({std::move(sceneName), std::move(scenePath)});
  }
  // Replaced only once every entry has passed, so a failed reload keeps the previous list.
  scenes_ = std::move(scenes);
  listFile_ = name;
  return {};
}

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return static_cast<int>(i);
  return -1;
}

LoadError SceneManager::NoSuchScene(std::string what) const {
  return LoadError{listFile_.empty() ? std::string("the scene list") : listFile_, "", 0, 0,
                   fmt::format("no scene {} in the build's list of {}", what, scenes_.size())};
}

// buildIndex must already be range-checked by the caller; operation is null for a synchronous
// load.
void SceneManager::Switch(int buildIndex, std::shared_ptr<const Template> file,
                          std::shared_ptr<AsyncOperation> operation) {
  const SceneEntry& entry = scenes_[static_cast<size_t>(buildIndex)];
  // The callback may run after this function has returned, so its captures share ownership of the
  // template and the operation.
  auto build = [this, file = std::move(file), operation = std::move(operation)](Scene& scene) {
    // On the immediate path building_ is already true here, so putting back the saved value
    // instead of false keeps it set until ReplaceScene returns.
    const bool outer = building_;
    building_ = true;
    assets_->BuildScene(scene, *file);
    building_ = outer;
    if (operation) {
      operation->progress_ = 1.0f;
      operation->done_ = true;
    }
  };
  // Between frames the switch is immediate; from inside a frame (a component's
  // call) or while a scene is being built it waits for the end of the frame.
  if (!engine_->inFrame() && !building_) {
    building_ = true;
    engine_->ReplaceScene(entry.name, buildIndex, build);
    building_ = false;
  } else {
    engine_->ReplaceSceneAtEndOfFrame(entry.name, buildIndex, std::move(build));
  }
}

LoadResult<void> SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) return NoSuchScene(fmt::format("with build index {}", buildIndex));
  auto file = assets_->LoadTemplate(scenes_[static_cast<size_t>(buildIndex)].path);
  if (!file) return file.error();
  Switch(buildIndex, file.value(), nullptr);
  return {};
}

LoadResult<void> SceneManager::LoadScene(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index < 0) return NoSuchScene(fmt::format("named '{}'", name));
  return LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto operation = std::make_shared<AsyncOperation>();
  operation->buildIndex_ = buildIndex;
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    operation->error_ = NoSuchScene(fmt::format("with build index {}", buildIndex));
    operation->done_ = true;
    LogError("{}", operation->error_->ToString());
    return operation;
  }
  const SceneEntry& entry = scenes_[static_cast<size_t>(buildIndex)];
  operation->sceneName_ = entry.name;
  pending_.push_back(Pending{operation, assets_->BeginLoad(entry.path)});
  return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index >= 0) return LoadSceneAsync(index);
  auto operation = std::make_shared<AsyncOperation>();
  operation->sceneName_ = std::string(name);
  operation->error_ = NoSuchScene(fmt::format("named '{}'", name));
  operation->done_ = true;
  LogError("{}", operation->error_->ToString());
  return operation;
}

void SceneManager::OnFrameBegin() {
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = pending_[i];
    AsyncOperation& operation = *p.operation;
    if (!p.load->done()) {
      p.load->Step();
      // A load that is half done shows 0.45; the last tenth is left for the switch itself.
      operation.progress_ = std::min(0.9f, 0.9f * p.load->progress());
    }
    if (p.load->done()) {
      const auto& result = p.load->result();
      if (!result) {
        operation.error_ = result.error();
        operation.done_ = true;
        LogError("{}", result.error().ToString());
        // Erasing moves the next entry into slot i, so the loop goes on without advancing i.
        pending_.erase(pending_.begin() + static_cast<long>(i));
        continue;
      }
      // Reached again each frame while activation is held back, since the entry stays queued and a
      // finished load is not stepped further.
      operation.progress_ = 0.9f;
      if (operation.allowSceneActivation) {
        Switch(operation.buildIndex_, result.value(), p.operation);
        pending_.erase(pending_.begin() + static_cast<long>(i));
        continue;
      }
    }
    ++i;
  }
}

}  // namespace kp
