#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/LoadResult.h"
#include "platform/scene/FieldList.h"
#include "platform/assets/Template.h"
#include "platform/engine/EngineSystem.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kp {

class Engine;
class LayerTable;
class Scene;
class SceneObject;
class Transform;
class TypeRegistry;

namespace detail {
struct TemplateData;
}

class Assets;

// Loading one template in steps, so that a background scene load spreads the
// work over frames: reading the file, parsing it, loading each template it
// places, checking its fields and references. Made by Assets::BeginLoad; the
// Assets must outlive it.
class TemplateLoad {
 public:
  ~TemplateLoad();
  TemplateLoad(const TemplateLoad&) = delete;
  TemplateLoad& operator=(const TemplateLoad&) = delete;

  // Does the next piece of work; true once finished (also when called again).
  bool Step();
  bool done() const { return result_.has_value(); }
  // 0 to 1 over the steps done so far.
  float progress() const;
  // Only when done().
  const LoadResult<std::shared_ptr<const Template>>& result() const { return *result_; }
  const std::string& path() const { return path_; }

 private:
  friend class Assets;
  enum class Stage { Read, Parse, Dependencies, Check };

  TemplateLoad(Assets& assets, std::string path, std::vector<std::string> chain);
  void Finish(LoadResult<std::shared_ptr<const Template>> result);

  Assets& assets_;
  std::string path_;
  // The templates whose loading led here, outermost first (to report cycles).
  std::vector<std::string> chain_;
  Stage stage_ = Stage::Read;
  std::filesystem::path file_;
  std::string text_;
  std::unique_ptr<detail::TemplateData> data_;
  size_t nextDependency_ = 0;
  std::optional<LoadResult<std::shared_ptr<const Template>>> result_;
};

// Assets by resource path under one root folder: text assets, and templates
// (object trees authored as JSON) parsed once and shared until unused.
//
// The application owns the Assets, its TypeRegistry and the LayerTable it was
// given (the engine's, loaded from settings/layers.json before the first
// template), and adds it to the engine as a system so that components can
// reach it with Assets::Of(engine()). Main thread only.
class Assets : public EngineSystem {
 public:
  Assets(const TypeRegistry& registry, const LayerTable& layers, std::filesystem::path root = DefaultRoot());
  ~Assets() override;
  Assets(const Assets&) = delete;
  Assets& operator=(const Assets&) = delete;

  // $KNIFEPATH_ASSETS when set; else the first folder "assets" holding
  // settings/layers.json found walking up from the executable's folder, then
  // from the working directory; else the source tree's assets folder the
  // build was configured from (a build folder outside the tree); else "assets".
  static std::filesystem::path DefaultRoot();
  // DefaultRoot's choice, given the environment's value (or null), the
  // folders to walk up from, in order, and the configured folder (or empty).
  static std::filesystem::path ChooseRoot(const char* env, std::span<const std::filesystem::path> searchUpFrom,
                                          const std::filesystem::path& built);
  // The Assets added to `engine` as a system, or null.
  static Assets* Of(const Engine& engine);

  const std::filesystem::path& root() const { return root_; }
  const TypeRegistry& registry() const { return *registry_; }
  const LayerTable& layers() const { return *layers_; }

  // The file behind a resource path: the root joined with `path` and the first
  // of `extensions` (".json") that names a file. Folder and file names match
  // exactly or, failing that, ignoring case. Refuses paths that would leave the
  // root, symbolic links included.
  LoadResult<std::filesystem::path> Resolve(std::string_view path, std::initializer_list<std::string_view> extensions) const;
  // The content of path.txt, path.json or path.csv (tried in that order).
  LoadResult<std::string> LoadText(std::string_view path) const;

  // A data asset: a single authored asset that is plain data, not an object
  // tree ("settings/settings" reads settings/settings.json): one JSON object
  // whose members are the described fields of `target`, read with the same
  // field rules and messages as templates. Members left out keep the struct's
  // defaults; unknown members warn; "//" keys are comments. References to scene
  // objects cannot be authored (a data asset belongs to no scene). On an error
  // `target` may be partly read.
  LoadResult<void> ReadData(std::string_view path, const FieldListBase& fields, void* target,
                            std::string_view owner = {}) const;
  template <Describable T>
  LoadResult<T> LoadData(std::string_view path, std::string_view owner = {}) const {
    T value{};
    LoadResult<void> read = ReadData(path, FieldListOf<T>(), &value, owner);
    if (!read) return read.error();
    return value;
  }

  // A template or scene file ("templates/enemy" reads templates/enemy.json),
  // parsed and checked once, then shared from the cache until UnloadUnused.
  // A malformed file gives one error naming the file, the JSON pointer and what
  // was expected; unknown component types and fields give warnings.
  LoadResult<std::shared_ptr<const Template>> LoadTemplate(std::string_view path);
  // The same, one step per TemplateLoad::Step (finished at once when cached).
  std::unique_ptr<TemplateLoad> BeginLoad(std::string_view path);
  // The cached template, or null.
  std::shared_ptr<const Template> FindCached(std::string_view path) const;
  // Drops every cached template that nothing else holds any more.
  void UnloadUnused();
  size_t cachedCount() const { return cache_.size(); }

  // --- Instances. A template (exactly one root object) is built as a new tree
  // under `parent` (a root without one), with every field set and every
  // reference resolved; then its creation calls run at once in hierarchy order
  // (Lifecycle.h), also when called from inside another component's Awake.
  // Without a pose the root keeps its authored local pose; `position` and
  // `rotation` are world values. ---
  LoadResult<SceneObject*> Instantiate(Scene& scene, std::string_view path, Transform* parent = nullptr);
  LoadResult<SceneObject*> Instantiate(Scene& scene, std::string_view path, Vec3 position, Quat rotation,
                                       Transform* parent = nullptr);
  // Null (with an error logged) for a file that is not a one-root template.
  SceneObject* Instantiate(Scene& scene, const Template& file, Transform* parent = nullptr);
  SceneObject* Instantiate(Scene& scene, const Template& file, Vec3 position, Quat rotation,
                           Transform* parent = nullptr);

  // A copy of a live object tree used as a template: names, tags, layers,
  // active flags, local poses and every registered component with its described
  // fields; references into the copied tree point at the copies. Components of
  // unregistered types are left out with a warning. Without a parent or pose
  // the copy takes the original's world pose.
  SceneObject* Instantiate(Scene& scene, const SceneObject& original, Transform* parent = nullptr);
  SceneObject* Instantiate(Scene& scene, const SceneObject& original, Vec3 position, Quat rotation,
                           Transform* parent = nullptr);

  // Builds every root object of a scene file into `scene`, then runs their
  // creation calls root by root in file order. Returns the roots.
  std::vector<SceneObject*> BuildScene(Scene& scene, const Template& file);

 private:
  friend class TemplateLoad;

  SceneObject* Place(Scene& scene, const Template& file, std::optional<Vec3> position, std::optional<Quat> rotation,
                     Transform* parent);
  SceneObject* Clone(Scene& scene, const SceneObject& original, std::optional<Vec3> position,
                     std::optional<Quat> rotation, Transform* parent);
  LoadResult<std::shared_ptr<const Template>> Load(std::string_view path, std::vector<std::string> chain);

  const TypeRegistry* registry_;
  const LayerTable* layers_;
  std::filesystem::path root_;
  std::map<std::string, std::shared_ptr<const Template>, std::less<>> cache_;
};

}  // namespace kp
