/*
 * Finds asset files, loads and caches templates, and creates scene objects from a template or from
 * an existing object. LoadTemplate asks the cache first and otherwise runs a TemplateLoad to its
 * end, while BeginLoad gives the load to the caller to step. New objects are built under
 * construction, placed, and only then passed to FinishConstruction. That call may destroy them, so
 * handles are held across it and the returned pointer can be null.
 */
#include "platform/assets/Assets.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "platform/assets/ResourcePath.h"
#include "platform/assets/TemplateBuilder.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

namespace fs = std::filesystem;

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
  // The casts are needed because std::tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// root/relative where each name may differ in case from the one on disk; empty
// when a name matches nothing or more than one entry.
fs::path FindIgnoringCase(const fs::path& root, std::string_view relative) {
  fs::path current = root;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) slash = relative.size();
    std::string_view name = relative.substr(start, slash - start);
    std::error_code ec;
    fs::path exact = current / std::string(name);
    // An exact match is taken without scanning the folder, so it wins even when other entries
    // differ from it only in case.
    if (fs::exists(exact, ec)) {
      current = exact;
    } else {
      fs::path found;
      int matches = 0;
      // The error_code overloads end the scan instead of throwing when the folder cannot be read
      // or `current` is not a folder.
      for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
        if (SameIgnoringCase(it->path().filename().string(), name)) {
          found = it->path();
          ++matches;
        }
      }
      // With "Hero.json" and "hero.json" on disk, asking for "HERO.json" counts two matches and
      // gives up, as picking one would depend on the order in which the folder is listed.
      if (matches != 1) return {};
      current = found;
    }
    start = slash + 1;
  }
  return current;
}

// True when `file` lies inside `root` once symbolic links are followed.
bool Inside(const fs::path& root, const fs::path& file) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(root, ec);
  // A path that cannot be resolved counts as outside.
  if (ec) return false;
  fs::path f = fs::weakly_canonical(file, ec);
  if (ec) return false;
  // Compares whole path elements, not characters: "/data/assets2/x" is not inside "/data/assets",
  // although the text of one begins with the other.
  auto [rootEnd, fileEnd] = std::mismatch(r.begin(), r.end(), f.begin(), f.end());
  // A trailing empty element (root given with a final '/') matches anything.
  return rootEnd == r.end() || (std::next(rootEnd) == r.end() && rootEnd->empty());
}

// The settings file is the mark of an assets folder, so an unrelated folder that happens to be
// called "assets" is passed over.
bool IsAssetsFolder(const fs::path& candidate) {
  std::error_code ec;
  return fs::is_regular_file(candidate / "settings" / "layers.json", ec);
}

std::optional<fs::path> FindAssetsFolderAbove(fs::path dir) {
  while (!dir.empty()) {
    if (fs::path candidate = dir / "assets"; IsAssetsFolder(candidate)) return candidate;
    // The file system root is its own parent; without this test the loop would never end there.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

// Redirects references while fields are copied: one to an object or component inside the cloned
// tree becomes its copy, and one to something outside, or null, stays as it is. `clones` must be
// complete before the first field is copied.
class CloneMap final : public FieldCopyContext {
 public:
  std::unordered_map<const Object*, Object*> clones;
  Object* Map(Object* original) const override {
    auto it = clones.find(original);
    return it == clones.end() ? original : it->second;
  }
};

// A missing value leaves what the template or the original gave the root.
void PlaceRoot(SceneObject* root, std::optional<Vec3> position, std::optional<Quat> rotation) {
  if (position) root->transform()->SetPosition(*position);
  if (rotation) root->transform()->SetRotation(*rotation);
}

}  // namespace

Assets::Assets(const TypeRegistry& registry, const LayerTable& layers, fs::path root)
    : registry_(&registry), layers_(&layers), root_(std::move(root)) {}

Assets::~Assets() = default;

#ifndef KNIFEPATH_BUILT_ASSETS
#define KNIFEPATH_BUILT_ASSETS ""
#endif

fs::path Assets::DefaultRoot() {
  // Each gives an empty path, which finds nothing, when it fails.
  std::error_code ec;
  // The program's own folder is searched before the working directory, so the assets beside a
  // build are found wherever it is started from.
  const fs::path searchUpFrom[] = {fs::read_symlink("/proc/self/exe", ec).parent_path(), fs::current_path(ec)};
  return ChooseRoot(std::getenv("KNIFEPATH_ASSETS"), searchUpFrom, KNIFEPATH_BUILT_ASSETS);
}

fs::path Assets::ChooseRoot(const char* env, std::span<const fs::path> searchUpFrom, const fs::path& built) {
  // A non-empty setting is taken unchecked and ends the search, so a wrong one shows up as missing
  // files rather than as assets from another folder. The final "assets" fallback is unchecked too
  // and is relative to the working directory.
  if (env && *env) return env;
  for (const fs::path& dir : searchUpFrom) {
    if (auto found = FindAssetsFolderAbove(dir)) return *found;
  }
  if (!built.empty() && IsAssetsFolder(built)) return built;
  return "assets";
}

Assets* Assets::Of(const Engine& engine) { return engine.GetSystem<Assets>(); }

LoadResult<fs::path> Assets::Resolve(std::string_view path, std::initializer_list<std::string_view> extensions) const {
  // The path is checked before it is joined to the root, so a rejected one never reaches the file
  // system.
  if (std::string problem = ResourcePathProblem(path); !problem.empty())
    return LoadError{std::string(path), "", 0, 0, problem};
  std::error_code ec;
  // The order of the extensions decides, and each is tried in both ways before the next: with
  // "A.txt" and "a.json" on disk, "a" gives "A.txt" through the search that ignores case, although
  // "a.json" matches exactly.
  for (std::string_view extension : extensions) {
    std::string relative = std::string(path) + std::string(extension);
    fs::path file = root_ / relative;
    if (!fs::is_regular_file(file, ec)) {
      file = FindIgnoringCase(root_, relative);
      if (file.empty() || !fs::is_regular_file(file, ec)) continue;
    }
    // Tested on the file that was found, since a symbolic link below the root may lead out of it.
    // This is an error at once; the remaining extensions are not tried.
    if (!Inside(root_, file))
      return LoadError{file.string(), "", 0, 0, "the file lies outside the assets root " + root_.string()};
    return file;
  }
  std::string tried;
  for (std::string_view extension : extensions) {
    if (!tried.empty()) tried += ", ";
    tried += std::string(path) + std::string(extension);
  }
  std::string first = extensions.size() ? std::string(*extensions.begin()) : std::string();
  return LoadError{(root_ / (std::string(path) + first)).string(), "", 0, 0,
                   extensions.size() > 1 ? "no such file (looked for " + tried + ")" : "no such file"};
}

LoadResult<std::string> Assets::LoadText(std::string_view path) const {
  auto file = Resolve(path, {".txt", ".json", ".csv"});
  if (!file) return file.error();
  std::ifstream in(file.value(), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  // `in` is tested rather than `content`: inserting an empty file's buffer sets the failbit of
  // `content`, while `in` stays good, so an empty file loads as an empty string.
  if (!in) return LoadError{file.value().string(), "", 0, 0, "the file cannot be read"};
  return std::move(content).str();
}

// Runs a load to its end in one call; Step returns true once there is nothing left to do. The
// cache is not consulted here, which is left to LoadTemplate.
LoadResult<std::shared_ptr<const Template>> Assets::Load(std::string_view path, std::vector<std::string> chain) {
  TemplateLoad load(*this, std::string(path), std::move(chain));
  while (!load.Step()) {
  }
  return load.result();
}

LoadResult<std::shared_ptr<const Template>> Assets::LoadTemplate(std::string_view path) {
  if (auto cached = FindCached(path)) return cached;
  return Load(path, {});
}

std::unique_ptr<TemplateLoad> Assets::BeginLoad(std::string_view path) {
  std::unique_ptr<TemplateLoad> load(new TemplateLoad(*this, std::string(path), {}));
  // A cached template is passed to Finish straight away, so callers handle a load the same way
  // whether or not the template was cached.
  if (auto cached = FindCached(path)) load->Finish(std::move(cached));
  return load;
}

std::shared_ptr<const Template> Assets::FindCached(std::string_view path) const {
  auto it = cache_.find(path);
  return it == cache_.end() ? nullptr : it->second;
}

void Assets::UnloadUnused() {
  // A template holds the templates it places: dropping it may free those next.
  bool dropped = true;
  // A use count of 1 means that only the cache holds the template. Suppose A places B and B is
  // visited first: B is kept with a count of 2, A is erased, the next pass erases B, and a last
  // pass drops nothing and ends the loop.
  while (dropped) {
    dropped = false;
    for (auto it = cache_.begin(); it != cache_.end();) {
      if (it->second.use_count() == 1) {
        it = cache_.erase(it);
        dropped = true;
      } else {
        ++it;
      }
    }
  }
}

// --- Instances. ---

SceneObject* Assets::Place(Scene& scene, const Template& file, std::optional<Vec3> position,
                           std::optional<Quat> rotation, Transform* parent) {
  // Checked here as well as in the overloads that take a path, because those that take a Template
  // come here directly and have no LoadError to return.
  if (file.rootCount() != 1) {
    LogError("{}: /objects: expected exactly one root object in a template, found {}", file.file().string(),
             file.rootCount());
    return nullptr;
  }
  std::vector<SceneObject*> roots = detail::BuildTemplate(file, scene, parent, *registry_, *layers_);
  SceneObject* root = roots.front();
  // Placed before FinishConstruction so that code run by the creation calls already sees the final
  // position and rotation.
  PlaceRoot(root, position, rotation);
  Handle<SceneObject> handle(root);
  scene.FinishConstruction(root);
  return handle.get();
}

LoadResult<SceneObject*> Assets::Instantiate(Scene& scene, std::string_view path, Transform* parent) {
  auto loaded = LoadTemplate(path);
  if (!loaded) return loaded.error();
  const Template& file = *loaded.value();
  // Tested before Place so that the caller gets the problem as a LoadError instead of a log line
  // and a null pointer.
  if (file.rootCount() != 1)
    return LoadError{file.file().string(), "/objects", 0, 0,
                     fmt::format("expected exactly one root object in a template, found {}", file.rootCount())};
  // A successful result can still hold null, when the new object was destroyed during its creation
  // calls.
  return Place(scene, file, std::nullopt, std::nullopt, parent);
}

LoadResult<SceneObject*> Assets::Instantiate(Scene& scene, std::string_view path, Vec3 position, Quat rotation,
                                             Transform* parent) {
  auto loaded = LoadTemplate(path);
  if (!loaded) return loaded.error();
  const Template& file = *loaded.value();
  if (file.rootCount() != 1)
    return LoadError{file.file().string(), "/objects", 0, 0,
                     fmt::format("expected exactly one root object in a template, found {}", file.rootCount())};
  return Place(scene, file, position, rotation, parent);
}

SceneObject* Assets::Instantiate(Scene& scene, const Template& file, Transform* parent) {
  return Place(scene, file, std::nullopt, std::nullopt, parent);
}

SceneObject* Assets::Instantiate(Scene& scene, const Template& file, Vec3 position, Quat rotation,
                                 Transform* parent) {
  return Place(scene, file, position, rotation, parent);
}

SceneObject* Assets::Instantiate(Scene& scene, const SceneObject& original, Transform* parent) {
  return Clone(scene, original, std::nullopt, std::nullopt, parent);
}

SceneObject* Assets::Instantiate(Scene& scene, const SceneObject& original, Vec3 position, Quat rotation,
                                 Transform* parent) {
  return Clone(scene, original, position, rotation, parent);
}

SceneObject* Assets::Clone(Scene& scene, const SceneObject& original, std::optional<Vec3> position,
                           std::optional<Quat> rotation, Transform* parent) {
  // The original's tree first: the copies may be placed inside it.
  struct Item {
    const SceneObject* source;
    int parent;
  };
  // `items` grows while it is walked, hence the index loop. Parents come before their children: a
  // root with children A and B, where A has a child C, gives root (-1), A (0), B (0), C (1). The
  // copy of a parent therefore exists by the time a child needs it.
  std::vector<Item> items{{&original, -1}};
  for (size_t i = 0; i < items.size(); ++i)
    for (Transform* child : items[i].source->transform()->children())
      items.push_back({child->gameObject(), static_cast<int>(i)});

  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> components;
  std::vector<SceneObject*> copies(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const SceneObject* source = items[i].source;
    Transform* under = items[i].parent < 0 ? parent : copies[static_cast<size_t>(items[i].parent)]->transform();
    SceneObject* copy = scene.CreateObjectUnderConstruction(source->name(), under);
    copy->SetTag(source->tag());
    copy->SetLayer(source->layer());
    const Transform* from = source->transform();
    // Without a parent the root copy takes the original's world position and rotation, so it
    // appears where the original stands: one at local x 1 under an unrotated, unscaled parent at x
    // 5 is copied to x 6. With a parent the local values are kept and apply below the new parent.
    if (i == 0 && !parent) {
      copy->transform()->SetLocalPosition(from->position());
      copy->transform()->SetLocalRotation(from->rotation());
    } else {
      copy->transform()->SetLocalPosition(from->localPosition());
      copy->transform()->SetLocalRotation(from->localRotation());
    }
    copy->transform()->SetLocalScale(from->localScale());
    if (!source->activeSelf()) copy->SetActive(false);
    map.clones[source] = copy;
    for (const auto& component : source->components()) {
      const ComponentType* type = registry_->TypeOf(*component);
      // A type missing from the registry cannot be created. The component is left out of the map
      // as well, so copied references to it still point at the original.
      if (!type) {
        LogWarning("'{}': a component of the unregistered type {} is not copied", source->name(),
                   registry_->DisplayName(typeid(*component)));
        continue;
      }
      Component* made = type->Create(*copy);
      if (!component->enabled()) made->SetEnabled(false);
      map.clones[component.get()] = made;
      components.emplace_back(component.get(), made);
    }
    copies[i] = copy;
  }
  // Fields are copied only after every object and component exists, because a field may refer to
  // something later in the tree; copied earlier, it would keep pointing at the original.
  for (auto& [from, to] : components) registry_->TypeOf(*from)->CopyFields(*from, *to, map);

  SceneObject* root = copies.front();
  PlaceRoot(root, position, rotation);
  Handle<SceneObject> handle(root);
  scene.FinishConstruction(root);
  return handle.get();
}

// Accepts any number of roots, unlike Place. All of them are built before the first is finished,
// so creation calls of one root can already find the others.
std::vector<SceneObject*> Assets::BuildScene(Scene& scene, const Template& file) {
  std::vector<SceneObject*> roots = detail::BuildTemplate(file, scene, nullptr, *registry_, *layers_);
  std::vector<Handle<SceneObject>> handles(roots.begin(), roots.end());
  // Creation calls may destroy roots that have not had theirs yet.
  for (auto& root : handles)
    if (root) scene.FinishConstruction(root.get());
  // The list is rebuilt after the whole loop because finishing a later root may destroy an earlier
  // one; only the survivors are returned, in their original order.
  roots.clear();
  for (auto& root : handles)
    if (root) roots.push_back(root.get());
  return roots;
}

}  // namespace kp
