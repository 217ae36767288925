// The template and scene file format: parsing, checking and building.
//
// {"objects": [ <node>, ... ]}            a template has exactly one root node
// <node> is an object:
//   {"name": "Enemy", "id": "enemy", "active": true, "layer": "EnemyBody", "tag": "Enemy",
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "Rigidbody", "id": "body", "enabled": true, "fields": {...}}],
//    "children": [ <node>, ... ]}
// or an instance of another template:
//   {"template": "templates/enemy", "id": "e1", "name": .., "active": .., "layer": .., "tag": ..,
//    "position": .., "rotation": .., "scale": ..,
//    "overrides": {"<id inside that template>": {"fields": {...}, "enabled": false}   (a component)
//                  "<id>": {"active": false, "name": .., "position": ..}               (an object)}}
// References in fields: {"ref": "<id>"} (an object or a component), or
// {"ref": "<object id>", "component": "<Type>"}; "a/b" names id b inside the
// instance with id a. Ids are local to their file; nested instances resolve
// their own references inside their own file. Keys starting with "//" are comments.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "platform/assets/Assets.h"
#include "platform/assets/ResourcePath.h"
#include "platform/assets/Template.h"
#include "platform/assets/TemplateBuilder.h"
#include "platform/log/Log.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

namespace detail {

using Json = nlohmann::ordered_json;

// One entry of an object's "components" array. The entry keeps its place in
// TemplateData::components even when its type is unknown, so indices and ids stay valid and a
// reference to it can be reported by name.
struct ComponentNode {
  const ComponentType* type = nullptr;  // null: an unknown type, left out
  std::string typeName;
  std::string id;
  bool enabled = true;
  // Points into TemplateData::document, as fieldsPointer tells where. Null when the file gives no
  // fields or gives null; reading is then skipped and the component stays as its type created it.
  const Json* fields = nullptr;
  std::string fieldsPointer;
};

// One node of the file, either a plain object or an instance of another template. The defaults
// here are what a plain object gets for keys it leaves out; for an instance the has... flags
// decide which values are applied over those of its template.
struct ObjectNode {
  std::string id;
  std::string name;
  bool active = true;
  int layer = 0;
  std::string tag = "Untagged";
  Vec3 position{};
  Quat rotation{};
  Vec3 scale{1, 1, 1};
  // Which of the above the file gives (an instance keeps its template's values otherwise).
  bool hasName = false, hasActive = false, hasLayer = false, hasTag = false;
  bool hasPosition = false, hasRotation = false, hasScale = false;
  // Indices rather than pointers, because both lists in TemplateData grow while the file is parsed
  // and would move their elements.
  std::vector<size_t> components;  // indices into TemplateData::components
  std::vector<size_t> children;    // indices into TemplateData::objects

  bool isInstance = false;
  // Meaningful only when isInstance is true; a plain object leaves it at 0 without referring to
  // that entry.
  size_t dependency = 0;  // index into TemplateData::dependencies
  const Json* overrides = nullptr;
  std::string overridesPointer;
  std::string pointer;
};

// One placement of another template. Two nodes that place the same template make two entries. The
// shared pointer is null until the load's dependency stage fills it, and from then on keeps the
// inner template alive for as long as the outer one exists.
struct Dependency {
  std::string path;
  std::string pointer;  // of the "template" member that names it
  std::shared_ptr<const Template> loaded;
};

// What an id names: an index into TemplateData::components or TemplateData::objects, depending on
// isComponent.
struct LocalId {
  bool isComponent = false;
  size_t index = 0;
};

// Everything known about one file. Nodes refer to each other by index, and to their fields and
// overrides by pointers into the document. It is therefore passed on by unique_ptr: the pointer
// may change hands, but the document must neither move nor be altered after parsing.
struct TemplateData {
  std::string resourcePath;
  std::filesystem::path file;
  std::string fileName;
  Json document;
  std::vector<ObjectNode> objects;  // every node of the file
  std::vector<ComponentNode> components;
  std::vector<size_t> roots;
  std::vector<Dependency> dependencies;
  // Objects and components share this one map, so an object and a component of the same file
  // cannot have the same id.
  std::unordered_map<std::string, LocalId> ids;
  std::string rootName;
};

}  // namespace detail

// --- Template. ---

Template::Template(std::unique_ptr<detail::TemplateData> data) : data_(std::move(data)) {}
// Defined here, where TemplateData is a complete type, as the unique_ptr needs that to delete it.
Template::~Template() = default;
const std::string& Template::resourcePath() const { return data_->resourcePath; }
const std::filesystem::path& Template::file() const { return data_->file; }
size_t Template::rootCount() const { return data_->roots.size(); }
const std::string& Template::name() const { return data_->rootName; }

namespace {

using detail::ComponentNode;
using detail::Dependency;
using detail::Json;
using detail::LocalId;
using detail::ObjectNode;
using detail::TemplateData;
using Kind = FieldReader::Kind;
// ParseNode returns this for a node that failed, and callers leave such a node out of their lists.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// Needs a loaded dependency, so it must not be called before the dependency stage has passed this
// entry.
const TemplateData& DataOf(const Dependency& dependency) { return dependency.loaded->data(); }

// The objects built from one file (one instance of it) while it is being built.
struct LiveScope {
  std::vector<SceneObject*> objects;                // by object index; an instance's root for instance nodes
  std::vector<Component*> components;               // by component index
  // Null for plain objects. For instances it lets a path such as "e1/body" go on from the outer
  // file's objects into those built for e1.
  std::vector<std::unique_ptr<LiveScope>> nested;   // by object index, for instance nodes
};

// Unattached components that fields are read into while a file is checked.
struct ScratchPool {
  // Holds one component per type, made at its first use and reused for the rest of the check.
  // Values from earlier reads remain in it, which does not matter because a check looks at whether
  // reading succeeds and at the component's type, not at its contents.
  std::map<const ComponentType*, std::unique_ptr<Component>> items;
  Component* For(const ComponentType* type) {
    // The lookup inserts a null entry for a new type, which the next line fills.
    auto& item = items[type];
    if (!item) item = type->New();
    return item.get();
  }
};

// One pass over a file: checking it (scratch set) or building an instance of it (live set).
struct Session {
  // Shared by all readers of one pass. With live set, references and overrides act on real
  // objects; with scratch set, the same code runs just to find errors. Parsing the structure uses
  // neither, since it reads no component fields.
  Session(const TemplateData& file, const TypeRegistry& registry, const LayerTable& layers, LiveScope* live = nullptr,
          ScratchPool* scratch = nullptr, bool quiet = false)
      : file(file), registry(registry), layers(layers), live(live), scratch(scratch), quiet(quiet) {}

  const TemplateData& file;
  const TypeRegistry& registry;
  const LayerTable& layers;
  LiveScope* live = nullptr;
  ScratchPool* scratch = nullptr;
  bool quiet = false;  // building repeats what checking already warned about
  bool dataAsset = false;  // no scene: references can only be null
  // Holds the first error of the pass. Loops over elements and members stop once it is set.
  std::optional<LoadError> error;
};

// Makes a key fit for a JSON pointer, where '/' separates the parts: "a/b~c" becomes "a~1b~0c".
// Going through the key once, character by character, keeps the '~' of a new "~1" from being
// escaped again.
std::string EscapeToken(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// The end of a path walk. File and live belong to the same level, which may be an inner template
// rather than the starting file, so the index must be used with these two and not with those the
// search began from.
struct Resolved {
  const TemplateData* file = nullptr;
  LiveScope* live = nullptr;
  LocalId id;
};

// Finds "<id>" or "<instance id>/<id inside it>/..." starting in `file`.
std::optional<Resolved> Resolve(const TemplateData& file, LiveScope* live, std::string_view path,
                                const TemplateData& reader, std::string& problem) {
  // Follows "e1/body" like this: "e1" is looked up in the starting file and must be an instance,
  // then its template becomes the current file and "body" is looked up there. The reader argument
  // does not affect the search; it decides whether a message says "in this file" or names the
  // template.
  const TemplateData* current = &file;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    std::string segment(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    auto it = current->ids.find(segment);
    if (it == current->ids.end()) {
      problem = current == &reader ? fmt::format("no object or component has the id '{}' in this file", segment)
                                   : fmt::format("no object or component has the id '{}' in template '{}'", segment,
                                                 current->resourcePath);
      return std::nullopt;
    }
    // The last segment may name anything; the segments before it must name instances, since
    // nothing else has ids inside it.
    if (slash == std::string_view::npos) return Resolved{current, live, it->second};
    const LocalId& id = it->second;
    if (id.isComponent || !current->objects[id.index].isInstance) {
      problem = fmt::format("'{}' is no template instance, so '{}' names nothing", segment, path);
      return std::nullopt;
    }
    const ObjectNode& node = current->objects[id.index];
    // The live scope goes down in step with the file, so that indices found in the inner file fit
    // the inner scope. While checking it stays null all the way.
    live = live ? live->nested[id.index].get() : nullptr;
    current = &DataOf(current->dependencies[node.dependency]);
    start = slash + 1;
  }
}

// The node that holds an object's components: for an instance, its template's root.
std::pair<const TemplateData*, size_t> RealObject(const TemplateData* file, size_t index) {
  // A template's root may itself be an instance, so this repeats until it meets a plain object. It
  // ends because template cycles are refused while loading, and front() exists because CheckText
  // demands exactly one root of each placed template.
  while (file->objects[index].isInstance) {
    const TemplateData& inner = DataOf(file->dependencies[file->objects[index].dependency]);
    index = inner.roots.front();
    file = &inner;
  }
  return {file, index};
}

// A view of one JSON value that turns field reads into values or errors. Readers for elements and
// members are made on the stack during a visit and point to their parent, so a callback must not
// keep a reader after it returns. Errors go to the shared session, which is how a failure deep in
// the tree stops the loops above it.
class JsonReader final : public FieldReader {
 public:
  JsonReader(const Json& value, Session& session, std::string pointer)
      : value_(value), session_(session), base_(std::move(pointer)) {}
  JsonReader(const Json& value, const JsonReader& parent, std::string_view key)
      : value_(value), session_(parent.session_), parent_(&parent), key_(key) {}
  JsonReader(const Json& value, const JsonReader& parent, size_t index)
      : value_(value), session_(parent.session_), parent_(&parent), index_(index), isIndex_(true) {}

  const Json& value() const { return value_; }
  Session& session() const { return session_; }

  // Built by walking up the parents, and just when a message or a stored pointer needs it, so
  // ordinary reads build no path strings. A name in the first object gives "/objects/0/name".
  std::string Pointer() const {
    if (!parent_) return base_;
    return parent_->Pointer() + "/" + (isIndex_ ? std::to_string(index_) : EscapeToken(key_));
  }

  Kind kind() const override {
    if (value_.is_boolean()) return Kind::Boolean;
    if (value_.is_number()) return Kind::Number;
    if (value_.is_string()) return Kind::String;
    if (value_.is_array()) return Kind::Array;
    if (value_.is_object()) return Kind::Object;
    return Kind::Null;
  }

  bool GetBool(bool& out) override {
    if (!value_.is_boolean()) {
      Expected("true or false");
      return false;
    }
    out = value_.get<bool>();
    return true;
  }

  bool GetNumber(double& out) override {
    if (!value_.is_number()) {
      Expected("a number");
      return false;
    }
    out = value_.get<double>();
    return true;
  }

  // Accepts integers and also decimals with a whole value: 3.0 reads as 3, while 3.5 is an error.
  // The output is left alone on failure.
  bool GetInteger(int64_t& out) override {
    if (!value_.is_number()) {
      Expected("a whole number");
      return false;
    }
    // Unsigned values come first because the library's is_number_integer() is true for them too.
    // Above 9223372036854775807 they would turn negative as int64_t, so they are refused.
    if (value_.is_number_unsigned()) {
      auto u = value_.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        Error(fmt::format("expected a whole number of at most 64 bits, found {}", u));
        return false;
      }
      out = static_cast<int64_t>(u);
      return true;
    }
    if (value_.is_number_integer()) {
      out = value_.get<int64_t>();
      return true;
    }
    double d = value_.get<double>();
    // The bound of 9.0e18 lies below the int64_t limit of about 9.22e18, so the cast after it is
    // always within range.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18) {
      Error(fmt::format("expected a whole number, found {}", d));
      return false;
    }
    out = static_cast<int64_t>(d);
    return true;
  }

  bool GetString(std::string& out) override {
    if (!value_.is_string()) {
      Expected("a string");
      return false;
    }
    out = value_.get_ref<const std::string&>();
    return true;
  }

  size_t size() const override { return value_.is_array() || value_.is_object() ? value_.size() : 0; }

  bool ForEachElement(FieldCallback<void(size_t, FieldReader&)> visit) override {
    if (!value_.is_array()) {
      Expected("an array");
      return false;
    }
    // Stops after the element that raised an error, so later elements are not visited with a
    // session that has already failed.
    for (size_t i = 0; i < value_.size() && !failed(); ++i) {
      JsonReader element(value_[i], *this, i);
      visit(i, element);
    }
    return !failed();
  }

  bool ForEachMember(FieldCallback<void(std::string_view, FieldReader&)> visit) override {
    if (!value_.is_object()) {
      Expected("an object");
      return false;
    }
    for (auto it = value_.begin(); it != value_.end() && !failed(); ++it) {
      const std::string& key = it.key();
      JsonReader member(*it, *this, key);
      visit(key, member);
    }
    return !failed();
  }

  // False means either that the member is missing, which is no error here, or that the value is no
  // object, which is. True says that the member was visited, not that reading it succeeded;
  // failed() tells that.
  bool VisitMember(std::string_view name, FieldCallback<void(FieldReader&)> visit) override {
    if (!value_.is_object()) {
      Expected("an object");
      return false;
    }
    for (auto it = value_.begin(); it != value_.end(); ++it) {
      if (it.key() != name) continue;
      JsonReader member(*it, *this, it.key());
      visit(member);
      return true;
    }
    return false;
  }

  // The first error wins: later ones may just follow from it, and the load reports one error per
  // file. The pointer is taken now, while this reader and its parents still exist.
  void Error(std::string_view message) override {
    if (session_.error) return;
    LoadError error;
    error.file = session_.file.fileName;
    error.pointer = Pointer();
    error.message = std::string(message);
    session_.error = std::move(error);
  }

  void Warning(std::string_view message) override {
    if (session_.quiet) return;
    std::string pointer = Pointer();
    if (pointer.empty())
      LogWarning("{}: {}", session_.file.fileName, message);
    else
      LogWarning("{}: {}: {}", session_.file.fileName, pointer, message);
  }

  bool failed() const override { return session_.error.has_value(); }

  std::string Found() const override {
    switch (kind()) {
      case Kind::Null:
        return "null";
      case Kind::Boolean:
        return "a boolean";
      case Kind::Number:
        return "a number";
      case Kind::String:
        return "a string";
      case Kind::Array:
        return "an array";
      case Kind::Object:
        return "an object";
    }
    return "a value";
  }

  // Null gives an empty path. Just the form of the path is checked, not whether such an asset
  // exists, and on an error the output keeps its old value.
  void ReadAssetPath(std::string& out) override {
    if (value_.is_null()) {
      out.clear();
      return;
    }
    std::string path;
    if (!value_.is_string()) {
      Expected("a resource path");
      return;
    }
    path = value_.get<std::string>();
    if (std::string problem = ResourcePathProblem(path); !problem.empty()) {
      Error(fmt::format("expected a resource path, found '{}': {}", path, problem));
      return;
    }
    out = std::move(path);
  }

  const LayerTable& layers() const override { return session_.layers; }
  const TypeRegistry& registry() const override { return session_.registry; }

  void ReadReference(const ReferenceSlot& slot) override;

 private:
  const Json& value_;
  Session& session_;
  const JsonReader* parent_ = nullptr;
  std::string base_;
  std::string_view key_;
  size_t index_ = 0;
  bool isIndex_ = false;
};

// The cast is unchecked. It holds because the readers handed to the callbacks in this code are
// made by JsonReader's own ForEachElement and ForEachMember.
JsonReader& AsJson(FieldReader& reader) { return static_cast<JsonReader&>(reader); }

// Serves checking and building alike. The id is resolved in the session's file, and then the slot
// itself is asked whether it takes the component found. When checking, scratch components take the
// place of live ones, so a wrong type is reported at load time rather than when an instance is
// built.
void JsonReader::ReadReference(const ReferenceSlot& slot) {
  if (value_.is_null()) {
    slot.reset(slot.slot);
    return;
  }
  // This comes before any lookup, as a data asset's session has neither live objects nor a scratch
  // pool to resolve against.
  if (session_.dataAsset) {
    Error("expected null: a data asset belongs to no scene, so it cannot refer to scene objects");
    return;
  }
  if (!value_.is_object()) {
    Expected("a reference {\"ref\": \"<id>\"} or null");
    return;
  }
  std::string id;
  std::string componentName;
  bool hasRef = false;
  bool hasComponent = false;
  ForEachMember([&](std::string_view name, FieldReader& member) {
    if (failed() || IsCommentKey(name)) return;
    if (name == "ref")
      hasRef = member.GetString(id);
    else if (name == "component")
      hasComponent = member.GetString(componentName);
    else
      member.Warning(fmt::format("unknown key '{}' in a reference", name));
  });
  if (failed()) return;
  if (!hasRef) {
    Error("expected a reference {\"ref\": \"<id>\"}; 'ref' is missing");
    return;
  }
  std::string problem;
  // The search starts in the file being read. For an override this is the file that places the
  // instance, so references in override fields use the ids of the placing file, not those of the
  // template they change.
  std::optional<Resolved> target = Resolve(session_.file, session_.live, id, session_.file, problem);
  if (!target) {
    Error(problem);
    return;
  }
  const bool building = session_.live != nullptr;
  const std::string wanted = session_.registry.DisplayName(*slot.type);

  if (slot.wantsObject) {
    if (target->id.isComponent) {
      Error(fmt::format("expected a reference to an object, but '{}' is a component", id));
      return;
    }
    if (hasComponent) {
      Error(fmt::format("expected no 'component' in a reference to {}", wanted));
      return;
    }
    // While checking there is no object to hand over, so it is enough that the id names one.
    if (building) slot.setObject(slot.slot, target->live->objects[target->id.index]);
    return;
  }

  if (target->id.isComponent) {
    if (hasComponent) {
      Error(fmt::format("'component' goes with an object id, but '{}' is a component", id));
      return;
    }
    const ComponentNode& node = target->file->components[target->id.index];
    // The type was already warned about when parsing, so the file stays usable and the slot is
    // emptied instead of failing the load.
    if (!node.type) {
      Warning(fmt::format("'{}' is a component of unknown type '{}'; the reference stays empty", id, node.typeName));
      slot.reset(slot.slot);
      return;
    }
    // Any component of the right type will do for the check, because setComponent answers by type
    // whether it fits.
    Component* component =
        building ? target->live->components[target->id.index] : session_.scratch->For(node.type);
    if (!slot.setComponent(slot.slot, component))
      Error(fmt::format("expected a reference to a {}, but '{}' is a {}", wanted, id, node.type->name()));
    return;
  }

  // Some slots must be told which component is meant; for the others the first fitting one on the
  // object is taken below.
  if (slot.namesOneComponent && !hasComponent) {
    Error(fmt::format("expected a component: '{}' is an object, so name one of its components "
                      "{{\"ref\": \"{}\", \"component\": \"<Type>\"}}",
                      id, id));
    return;
  }
  if (hasComponent && !session_.registry.Find(componentName)) {
    Error(fmt::format("unknown component type '{}'", componentName));
    return;
  }
  if (building) {
    SceneObject* object = target->live->objects[target->id.index];
    // Components are tried in the object's order and the first that the slot accepts is used. With
    // a "component" key, those of other or unregistered types are passed over first.
    for (auto& component : object->components()) {
      if (hasComponent) {
        const ComponentType* type = session_.registry.TypeOf(*component);
        if (!type || type->name() != componentName) continue;
      }
      if (slot.setComponent(slot.slot, component.get())) return;
    }
  } else {
    // The same search on the file's data. An instance node lists no components itself, so
    // RealObject leads to the plain object at the root of its template.
    auto [file, index] = RealObject(target->file, target->id.index);
    for (size_t c : file->objects[index].components) {
      const ComponentNode& node = file->components[c];
      if (!node.type || (hasComponent && node.type->name() != componentName)) continue;
      if (slot.setComponent(slot.slot, session_.scratch->For(node.type))) return;
    }
  }
  // Nothing was accepted. The message depends on whether a type was asked for by name.
  if (hasComponent)
    Error(fmt::format("expected object '{}' to have a {} that is a {}", id, componentName, wanted));
  else
    Error(fmt::format("expected object '{}' to have a component that is a {}", id, wanted));
}

// --- Shared readers of object properties. ---

bool ReadLayer(JsonReader& reader, int& out) {
  // The output changes only on success, so a failed read leaves the node's layer as it was.
  if (!reader.value().is_string()) {
    reader.Expected("a layer name");
    return false;
  }
  const auto& name = reader.value().get_ref<const std::string&>();
  int layer = reader.layers().NameToLayer(name);
  if (layer < 0) {
    reader.Error(fmt::format("expected a layer name from the project's layer table, found '{}'", name));
    return false;
  }
  out = layer;
  return true;
}

bool ReadTag(JsonReader& reader, std::string& out) {
  if (!reader.value().is_string()) {
    reader.Expected("a tag");
    return false;
  }
  const auto& tag = reader.value().get_ref<const std::string&>();
  // A tag must already be in the layer table, which is why that table has to be loaded before the
  // first template.
  if (!reader.layers().HasTag(tag)) {
    reader.Error(fmt::format("expected a tag from the project's tag list, found '{}'", tag));
    return false;
  }
  out = tag;
  return true;
}

// --- Parsing: the structure of a file (objects, components, ids, instances). ---

class Parser {
 public:
  // Turns the JSON tree into the flat lists of TemplateData. It reads names, ids and poses, but
  // just notes where fields and overrides are: these can refer to objects further down or inside
  // other templates, so they wait for CheckText.
  Parser(TemplateData& data, const TypeRegistry& registry) : data_(data), registry_(registry) {}

  void ParseFile(JsonReader& root) {
    if (!root.value().is_object()) {
      root.Expected("an object with an \"objects\" array");
      return;
    }
    bool hasObjects = false;
    root.ForEachMember([&](std::string_view name, FieldReader& member) {
      if (root.failed() || IsCommentKey(name)) return;
      if (name != "objects") {
        member.Warning(fmt::format("unknown key '{}'", name));
        return;
      }
      // Noted before the type test, so that an "objects" member of the wrong kind is reported as
      // such and not as missing.
      hasObjects = true;
      if (!AsJson(member).value().is_array()) {
        member.Expected("an array of objects");
        return;
      }
      member.ForEachElement([&](size_t, FieldReader& element) {
        size_t index = ParseNode(AsJson(element));
        if (index != kNone) data_.roots.push_back(index);
      });
    });
    if (!root.failed() && !hasObjects) root.Error("expected an \"objects\" array; it is missing");
  }

 private:
  // Enters the id in the file's map and writes it to the node once it is accepted. '/' is refused
  // because Resolve splits paths at it, and an empty id could not be told from an empty path
  // segment.
  void RegisterId(JsonReader& at, LocalId id, std::string& out) {
    std::string text;
    if (!at.GetString(text)) return;
    if (text.empty() || text.find('/') != std::string::npos) {
      at.Error(fmt::format("expected an id without '/', found '{}'", text));
      return;
    }
    // emplace does not replace an existing entry; its second value is false when the id was
    // already taken by an object or a component.
    if (!data_.ids.emplace(text, id).second) {
      at.Error(fmt::format("the id '{}' is used twice in this file", text));
      return;
    }
    out = std::move(text);
  }

  // Keys objects and instances share; false for any other key.
  bool ParseCommonKey(std::string_view name, JsonReader& member, size_t index) {
    // Holding a reference is fine in this method, as nothing here adds to data_.objects.
    ObjectNode& node = data_.objects[index];
    if (name == "id") {
      RegisterId(member, LocalId{false, index}, node.id);
    } else if (name == "name") {
      // The flag takes the result of the read, so a name of the wrong kind does not count as
      // given.
      node.hasName = member.GetString(node.name);
    } else if (name == "active") {
      node.hasActive = member.GetBool(node.active);
    } else if (name == "layer") {
      node.hasLayer = ReadLayer(member, node.layer);
    } else if (name == "tag") {
      node.hasTag = ReadTag(member, node.tag);
    } else if (name == "position") {
      field::ReadVec3(member, node.position);
      // Set even if the vector could not be read; the session then holds an error and the whole
      // file is refused.
      node.hasPosition = true;
    } else if (name == "rotation") {
      field::ReadQuat(member, node.rotation);
      node.hasRotation = true;
    } else if (name == "scale") {
      field::ReadVec3(member, node.scale);
      node.hasScale = true;
    } else {
      return false;
    }
    return true;
  }

  // Parses a node and, through "children", the tree below it. A node takes its index before its
  // children do, so a root with children A and B, where A has a child C, gives root 0, A 1, C 2
  // and B 3.
  size_t ParseNode(JsonReader& reader) {
    if (!reader.value().is_object()) {
      reader.Expected("an object");
      return kNone;
    }
    const size_t index = data_.objects.size();
    data_.objects.emplace_back();
    // Looked up before the members are visited, because "template" may come after other keys and
    // decides which of them are allowed.
    const bool instance = reader.value().contains("template");
    data_.objects[index].isInstance = instance;
    data_.objects[index].pointer = reader.Pointer();
    // Children are parsed into data_.objects as we go: index it afresh, keep no references.
    reader.ForEachMember([&](std::string_view name, FieldReader& m) {
      JsonReader& member = AsJson(m);
      if (reader.failed() || IsCommentKey(name)) return;
      if (ParseCommonKey(name, member, index)) return;
      if (instance) {
        if (name == "template") {
          std::string path;
          if (!member.GetString(path)) return;
          if (std::string problem = ResourcePathProblem(path); !problem.empty()) {
            member.Error(fmt::format("expected a resource path, found '{}': {}", path, problem));
            return;
          }
          // The template is just noted here; TemplateLoad loads it later. The stored pointer lets
          // a missing file or a cycle be reported at this member.
          data_.dependencies.push_back(Dependency{path, member.Pointer(), nullptr});
          data_.objects[index].dependency = data_.dependencies.size() - 1;
        } else if (name == "overrides") {
          if (!member.value().is_object()) {
            member.Expected("an object of overrides by id");
            return;
          }
          // Kept unread, since the ids in it belong to a template that is not loaded yet.
          data_.objects[index].overrides = &member.value();
          data_.objects[index].overridesPointer = member.Pointer();
        } else if (name == "components" || name == "children") {
          member.Error(fmt::format("a template instance has no '{}' of its own; change them through 'overrides'", name));
        } else {
          member.Warning(fmt::format("unknown key '{}'", name));
        }
        return;
      }
      if (name == "components") {
        if (!member.value().is_array()) {
          member.Expected("an array of components");
          return;
        }
        member.ForEachElement([&](size_t, FieldReader& element) { ParseComponent(AsJson(element), index); });
      } else if (name == "children") {
        if (!member.value().is_array()) {
          member.Expected("an array of objects");
          return;
        }
        member.ForEachElement([&](size_t, FieldReader& element) {
          size_t child = ParseNode(AsJson(element));
          if (child != kNone) data_.objects[index].children.push_back(child);
        });
      } else {
        member.Warning(fmt::format("unknown key '{}'", name));
      }
    });
    // An instance may leave out its name and then keeps that of its template's root.
    if (!reader.failed() && !instance && !data_.objects[index].hasName)
      reader.Error("expected a \"name\" for the object; it is missing");
    // After an error anywhere in the node it must not be linked into a list, although its entry
    // stays in data_.objects.
    return reader.failed() ? kNone : index;
  }

  // Adds a component and links it to its owner. An unknown type is no error: the entry stays
  // without a type, and checking and building pass over it.
  void ParseComponent(JsonReader& reader, size_t owner) {
    if (!reader.value().is_object()) {
      reader.Expected("a component object");
      return;
    }
    const size_t index = data_.components.size();
    data_.components.emplace_back();
    bool hasType = false;
    reader.ForEachMember([&](std::string_view name, FieldReader& m) {
      JsonReader& member = AsJson(m);
      // Nothing adds to data_.components during this visit, so the reference stays valid, unlike
      // one to an object in ParseNode.
      ComponentNode& node = data_.components[index];
      if (reader.failed() || IsCommentKey(name)) return;
      if (name == "type") {
        if (!member.GetString(node.typeName)) return;
        hasType = true;
        node.type = registry_.Find(node.typeName);
        if (!node.type) member.Warning(fmt::format("unknown component type '{}'; the component is left out", node.typeName));
      } else if (name == "id") {
        RegisterId(member, LocalId{true, index}, node.id);
      } else if (name == "enabled") {
        member.GetBool(node.enabled);
      } else if (name == "fields") {
        // Null counts the same as leaving "fields" out.
        if (member.value().is_null()) return;
        if (!member.value().is_object()) {
          member.Expected("an object of fields");
          return;
        }
        node.fields = &member.value();
        node.fieldsPointer = member.Pointer();
      } else {
        member.Warning(fmt::format("unknown key '{}'", name));
      }
    });
    if (!reader.failed() && !hasType) reader.Error("expected a component \"type\"; it is missing");
    data_.objects[owner].components.push_back(index);
  }

  TemplateData& data_;
  const TypeRegistry& registry_;
};

// Makes a LoadError with line and column out of the parser's exception, from its message if that
// tells the position and otherwise by counting in the text.
LoadError SyntaxError(const std::string& fileName, const std::string& text, const Json::parse_error& e) {
  LoadError error;
  error.file = fileName;
  std::string what = e.what();
  // nlohmann reports "[json.exception.parse_error.101] parse error at line 3, column 14: <message>".
  size_t at = what.find("at line ");
  if (at != std::string::npos) {
    char* end = nullptr;
    error.line = static_cast<int>(std::strtol(what.c_str() + at + 8, &end, 10));
    const char* column = std::strstr(end, "column ");
    if (column) error.column = static_cast<int>(std::strtol(column + 7, &end, 10));
    const char* message = std::strstr(end, ": ");
    error.message = message ? message + 2 : what;
  } else {
    // Count lines up to the failing byte ourselves.
    size_t upTo = std::min<size_t>(e.byte, text.size());
    // The byte position counts from 1. For the text "ab\ncd" and byte 4 there is one line break
    // before it, so the line is 2; that break is at index 2, so the column is 4 - 3 = 1, the
    // letter c.
    error.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(upTo), '\n'));
    size_t lineStart = text.rfind('\n', upTo ? upTo - 1 : 0);
    error.column = static_cast<int>(upTo - (lineStart == std::string::npos ? 0 : lineStart + 1));
    error.message = what;
  }
  // LoadError prints line and column just when the line is above 0, so a number that could not be
  // read becomes 1.
  if (error.line <= 0) error.line = 1;
  return error;
}

// The first half of a load: JSON syntax and file structure. Component fields, overrides and
// references are not looked at yet, since they need the dependencies.
LoadResult<std::unique_ptr<TemplateData>> ParseText(const std::string& resourcePath, const std::filesystem::path& file,
                                                    const std::string& text, const TypeRegistry& registry,
                                                    const LayerTable& layers) {
  // Allocated before parsing, so that the document has its final address by the time nodes start
  // to point into it.
  auto data = std::make_unique<TemplateData>();
  data->resourcePath = resourcePath;
  data->file = file;
  data->fileName = file.string();
  try {
    data->document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return SyntaxError(data->fileName, text, e);
  }
  Session session{*data, registry, layers};
  JsonReader root(data->document, session, "");
  Parser(*data, registry).ParseFile(root);
  if (session.error) return *session.error;
  return data;
}

// --- Overrides of an instance's objects and components, checked or applied. ---

void ReadOverrides(const TemplateData& file, size_t index, Session& session) {
  const ObjectNode& node = file.objects[index];
  const TemplateData& inner = DataOf(file.dependencies[node.dependency]);
  LiveScope* innerLive = session.live ? session.live->nested[index].get() : nullptr;
  JsonReader overrides(*node.overrides, session, node.overridesPointer);
  overrides.ForEachMember([&](std::string_view key, FieldReader& m) {
    JsonReader& entry = AsJson(m);
    if (overrides.failed() || IsCommentKey(key)) return;
    std::string problem;
    // Ids are searched from the inner template on, so "e1/body" here means body inside that
    // template's own instance e1.
    std::optional<Resolved> target = Resolve(inner, innerLive, key, file, problem);
    if (!target) {
      entry.Error(problem);
      return;
    }
    if (!entry.value().is_object()) {
      entry.Expected("an object of overrides");
      return;
    }
    if (target->id.isComponent) {
      const ComponentNode& component = target->file->components[target->id.index];
      Component* live = innerLive ? target->live->components[target->id.index] : nullptr;
      entry.ForEachMember([&](std::string_view name, FieldReader& value) {
        if (entry.failed() || IsCommentKey(name)) return;
        if (name == "fields") {
          if (!component.type) {
            value.Warning(fmt::format("'{}' is a component of unknown type '{}'; its overrides are left out", key,
                                      component.typeName));
            return;
          }
          // Fields are read over the component as the inner template built it, or into the scratch
          // one when checking.
          Component* into = innerLive ? live : session.scratch->For(component.type);
          if (into) component.type->ReadFields(value, *into);
        } else if (name == "enabled") {
          bool enabled = true;
          // The value is read in both modes, so a wrong kind is found while checking; it is
          // applied when there is a live component.
          if (value.GetBool(enabled) && live) live->SetEnabled(enabled);
        } else if (name == "active" || name == "name" || name == "layer" || name == "tag" || name == "position" ||
                   name == "rotation" || name == "scale") {
          // These keys exist for objects, so using them on a component is taken for a mix-up and
          // refused, whereas a key known to neither just warns.
          value.Error(fmt::format("'{}' names a component, which has no '{}'; override its object instead", key, name));
        } else {
          value.Warning(fmt::format("unknown key '{}'", name));
        }
      });
      return;
    }
    SceneObject* object = innerLive ? target->live->objects[target->id.index] : nullptr;
    entry.ForEachMember([&](std::string_view name, FieldReader& v) {
      JsonReader& value = AsJson(v);
      if (entry.failed() || IsCommentKey(name)) return;
      if (name == "name") {
        std::string text;
        if (value.GetString(text) && object) object->SetName(std::move(text));
      } else if (name == "active") {
        bool active = true;
        if (value.GetBool(active) && object) object->SetActive(active);
      } else if (name == "layer") {
        int layer = 0;
        if (ReadLayer(value, layer) && object) object->SetLayer(layer);
      } else if (name == "tag") {
        std::string tag;
        if (ReadTag(value, tag) && object) object->SetTag(std::move(tag));
      } else if (name == "position" || name == "scale") {
        // The read starts from the object's current value, or from the plain defaults when
        // checking, and the result is written back if no error came up.
        Vec3 v3 = name == "position" ? (object ? object->transform()->localPosition() : Vec3{})
                                     : (object ? object->transform()->localScale() : Vec3{1, 1, 1});
        field::ReadVec3(value, v3);
        if (object && !value.failed()) {
          if (name == "position")
            object->transform()->SetLocalPosition(v3);
          else
            object->transform()->SetLocalScale(v3);
        }
      } else if (name == "rotation") {
        Quat q = object ? object->transform()->localRotation() : Quat{};
        field::ReadQuat(value, q);
        if (object && !value.failed()) object->transform()->SetLocalRotation(q);
      } else if (name == "fields" || name == "enabled" || name == "components") {
        // The reverse mix-up: component keys under an object's id.
        value.Error(fmt::format("'{}' names an object; '{}' overrides go to a component's id", key, name));
      } else {
        value.Warning(fmt::format("unknown key '{}'", name));
      }
    });
  });
}

// --- Checking: fields and references, once all the templates a file places are loaded. ---

LoadResult<void> CheckText(TemplateData& data, const TypeRegistry& registry, const LayerTable& layers) {
  // The root counts must come first. Resolving references takes the front root of a placed
  // template, and building does the same, so a template with no root would break both.
  for (const ObjectNode& node : data.objects) {
    if (!node.isInstance) continue;
    const Dependency& dependency = data.dependencies[node.dependency];
    size_t roots = dependency.loaded->rootCount();
    if (roots != 1) {
      LoadError error;
      error.file = data.fileName;
      error.pointer = dependency.pointer;
      error.message = fmt::format("expected a template with exactly one root object, but '{}' has {}",
                                  dependency.path, roots);
      return error;
    }
  }
  ScratchPool scratch;
  Session session{data, registry, layers, nullptr, &scratch};
  // The fields of all components are read into scratch components, which tests types, values and
  // references without a scene. Nothing read here is kept; each instance reads the fields again
  // from the document.
  for (const ComponentNode& component : data.components) {
    if (!component.type || !component.fields) continue;
    JsonReader fields(*component.fields, session, component.fieldsPointer);
    component.type->ReadFields(fields, *scratch.For(component.type));
    if (session.error) return *session.error;
  }
  // Runs with the same session as the fields, so references inside overrides are checked in the
  // same way.
  for (size_t i = 0; i < data.objects.size(); ++i) {
    if (!data.objects[i].isInstance || !data.objects[i].overrides) continue;
    ReadOverrides(data, i, session);
    if (session.error) return *session.error;
  }
  if (!data.roots.empty()) {
    const ObjectNode& root = data.objects[data.roots.front()];
    // An unnamed instance at the root takes the name its template was given. That one was checked
    // earlier, so its rootName is already filled.
    data.rootName = root.isInstance && !root.hasName ? DataOf(data.dependencies[root.dependency]).rootName : root.name;
  }
  return {};
}

// --- Building instances. ---

class Builder {
 public:
  // Makes live objects from checked files. BuildFile and BuildNode call each other: a node that
  // places a template builds that whole file, with its fields and overrides, before the outer file
  // goes on.
  Builder(Scene& scene, const TypeRegistry& registry, const LayerTable& layers)
      : scene_(scene), registry_(registry), layers_(layers) {}

  // Works in three passes: create all objects and components, read the fields, apply the
  // overrides. A field may refer to an object further down in the file, so everything must exist
  // before the first field is read. Roots are added to the caller's list in file order.
  void BuildFile(const TemplateData& file, Transform* parent, LiveScope& scope, std::vector<SceneObject*>& roots) {
    scope.objects.assign(file.objects.size(), nullptr);
    scope.components.assign(file.components.size(), nullptr);
    scope.nested.clear();
    // clear and resize leave one null entry per object; assign would have to copy a unique_ptr,
    // which is not possible.
    scope.nested.resize(file.objects.size());
    for (size_t root : file.roots) roots.push_back(BuildNode(file, root, parent, scope));

    Session session{file, registry_, layers_, &scope, nullptr, /*quiet=*/true};
    for (size_t i = 0; i < file.components.size(); ++i) {
      const ComponentNode& component = file.components[i];
      // Components of unknown type were not created and have a null entry in the scope.
      if (!component.type || !component.fields || !scope.components[i]) continue;
      JsonReader fields(*component.fields, session, component.fieldsPointer);
      component.type->ReadFields(fields, *scope.components[i]);
    }
    // Last, so that overrides win over the values of the template. An inner file has applied its
    // own overrides while its node was built, so with several levels the outermost one has the
    // final word.
    for (size_t i = 0; i < file.objects.size(); ++i)
      if (file.objects[i].isInstance && file.objects[i].overrides) ReadOverrides(file, i, session);
    // The file was checked when it was loaded; an error here is a loader fault.
    if (session.error) LogError("{} (while building an instance)", session.error->ToString());
  }

 private:
  // Creates one node with all that is below it and records it in the scope under its index, from
  // where references find it.
  SceneObject* BuildNode(const TemplateData& file, size_t index, Transform* parent, LiveScope& scope) {
    const ObjectNode& node = file.objects[index];
    SceneObject* object = nullptr;
    if (node.isInstance) {
      auto inner = std::make_unique<LiveScope>();
      std::vector<SceneObject*> roots;
      // The inner root goes straight under this node's parent: an instance adds no object of its
      // own to the tree.
      BuildFile(DataOf(file.dependencies[node.dependency]), parent, *inner, roots);
      object = roots.front();
      // Just the values given by the placing file are set; the others stay as the template built
      // them. Position, rotation and scale replace the root's own and are not combined with them.
      if (node.hasName) object->SetName(node.name);
      if (node.hasLayer) object->SetLayer(node.layer);
      if (node.hasTag) object->SetTag(node.tag);
      if (node.hasPosition) object->transform()->SetLocalPosition(node.position);
      if (node.hasRotation) object->transform()->SetLocalRotation(node.rotation);
      if (node.hasScale) object->transform()->SetLocalScale(node.scale);
      if (node.hasActive) object->SetActive(node.active);
      // Handed over after the inner build is complete, so the outer file's references and
      // overrides can reach into the instance.
      scope.nested[index] = std::move(inner);
    } else {
      object = scene_.CreateObjectUnderConstruction(node.name, parent);
      object->SetLayer(node.layer);
      object->SetTag(node.tag);
      object->transform()->SetLocalPosition(node.position);
      object->transform()->SetLocalRotation(node.rotation);
      object->transform()->SetLocalScale(node.scale);
      if (!node.active) object->SetActive(false);
      for (size_t c : node.components) {
        const ComponentNode& component = file.components[c];
        if (!component.type) continue;
        // Components are created in file order, which is also the order in which a reference by
        // object id alone tries them.
        Component* made = component.type->Create(*object);
        if (!component.enabled) made->SetEnabled(false);
        scope.components[c] = made;
      }
      // The child is created under this object's transform, so the parent must exist first;
      // siblings follow in file order.
      for (size_t child : node.children) BuildNode(file, child, object->transform(), scope);
    }
    // For an instance this is the root of the placed template, so an id on the instance node leads
    // to that object.
    scope.objects[index] = object;
    return object;
  }

  Scene& scene_;
  const TypeRegistry& registry_;
  const LayerTable& layers_;
};

}  // namespace

namespace detail {

// The scope maps file indices to live objects just while references are being resolved. It ends
// with this call; the objects themselves belong to the scene.
std::vector<SceneObject*> BuildTemplate(const Template& file, Scene& scene, Transform* parent,
                                        const TypeRegistry& registry, const LayerTable& layers) {
  LiveScope scope;
  std::vector<SceneObject*> roots;
  Builder(scene, registry, layers).BuildFile(file.data(), parent, scope, roots);
  return roots;
}

}  // namespace detail

// --- Loading in steps. ---

TemplateLoad::TemplateLoad(Assets& assets, std::string path, std::vector<std::string> chain)
    : assets_(assets), path_(std::move(path)), chain_(std::move(chain)) {}

TemplateLoad::~TemplateLoad() = default;

float TemplateLoad::progress() const {
  if (done()) return 1.0f;
  switch (stage_) {
    case Stage::Read:
      return 0.0f;
    case Stage::Parse:
      return 0.2f;
    case Stage::Dependencies: {
      size_t count = data_ ? data_->dependencies.size() : 0;
      return count ? 0.4f + 0.5f * static_cast<float>(nextDependency_) / static_cast<float>(count) : 0.4f;
    }
    case Stage::Check:
      return 0.9f;
  }
  return 0.0f;
}

// Ends the load, good or bad, and releases the working data. The result is built before the call,
// so it may still copy text out of data_; afterwards neither data_ nor a reference into it may be
// used, which is why callers leave the stage at once.
void TemplateLoad::Finish(LoadResult<std::shared_ptr<const Template>> result) {
  data_.reset();
  text_.clear();
  result_.emplace(std::move(result));
}

// Each call runs the current stage once and sets the next one. Reading, parsing and checking take
// one call each, and the dependencies one call per entry. After Finish further calls change
// nothing.
bool TemplateLoad::Step() {
  if (done()) return true;
  try {
    switch (stage_) {
      case Stage::Read: {
        // Another load may have cached this template since this one was begun; it then ends here
        // with the shared one.
        if (auto cached = assets_.FindCached(path_)) {
          Finish(std::move(cached));
          break;
        }
        auto file = assets_.Resolve(path_, {".json"});
        if (!file) {
          Finish(file.error());
          break;
        }
        file_ = file.value();
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        // Covers a file that could not be opened. An empty file gets through and fails in the next
        // stage as a syntax error.
        if (!in) {
          Finish(LoadError{file_.string(), "", 0, 0, "the file cannot be read"});
          break;
        }
        text_ = std::move(content).str();
        stage_ = Stage::Parse;
        break;
      }
      case Stage::Parse: {
        auto parsed = ParseText(path_, file_, text_, assets_.registry(), assets_.layers());
        // The document has its own copy of the strings, so the source text can go.
        text_.clear();
        if (!parsed) {
          Finish(parsed.error());
          break;
        }
        data_ = std::move(parsed.value());
        stage_ = data_->dependencies.empty() ? Stage::Check : Stage::Dependencies;
        break;
      }
      case Stage::Dependencies: {
        // Advanced right away, so the entry counts as done for progress() and the test at the end
        // of this stage compares with the new value.
        detail::Dependency& dependency = data_->dependencies[nextDependency_++];
        std::vector<std::string> chain = chain_;
        chain.push_back(path_);
        // The chain holds the templates being loaded around this one, plus this one. If b is
        // loaded with the chain "a" and places a, the chain is a, b and the message reads
        // "template cycle: a -> b -> a". The test comes before loading, which would otherwise go
        // round without end.
        auto cycleStart = std::find(chain.begin(), chain.end(), dependency.path);
        if (cycleStart != chain.end()) {
          std::string cycle;
          for (auto it = cycleStart; it != chain.end(); ++it) cycle += *it + " -> ";
          Finish(LoadError{data_->fileName, dependency.pointer, 0, 0, "template cycle: " + cycle + dependency.path});
          break;
        }
        if (auto cached = assets_.FindCached(dependency.path)) {
          dependency.loaded = std::move(cached);
        } else {
          // Resolved here first so that a missing template is reported at the member that names
          // it. Errors inside a template that was found keep that template's own file and
          // position.
          auto file = assets_.Resolve(dependency.path, {".json"});
          if (!file) {
            Finish(LoadError{data_->fileName, dependency.pointer, 0, 0,
                             fmt::format("no template '{}': {}: {}", dependency.path, file.error().file,
                                         file.error().message)});
            break;
          }
          // Returns a finished result, so the dependency and whatever it places in turn are loaded
          // within this one step. The chain goes along for the cycle test further in.
          auto loaded = assets_.Load(dependency.path, std::move(chain));
          if (!loaded) {
            Finish(loaded.error());
            break;
          }
          dependency.loaded = loaded.value();
        }
        if (nextDependency_ >= data_->dependencies.size()) stage_ = Stage::Check;
        break;
      }
      case Stage::Check: {
        auto checked = CheckText(*data_, assets_.registry(), assets_.layers());
        if (!checked) {
          Finish(checked.error());
          break;
        }
        // Moving the unique_ptr leaves TemplateData where it is, so the pointers from nodes into
        // the document stay valid.
        auto made = std::make_shared<const Template>(std::move(data_));
        // Files enter the cache after their check has passed, so whatever is built from a cached
        // template can rely on its root counts and references having been checked.
        assets_.cache_[path_] = made;
        Finish(std::shared_ptr<const Template>(std::move(made)));
        break;
      }
    }
  } catch (const std::exception& e) {
    // Syntax errors were already turned into results. Other exceptions end the load with an error
    // here, so the caller gets a LoadResult and does not step the same stage again.
    Finish(LoadError{file_.string(), "", 0, 0, std::string("the file could not be loaded: ") + e.what()});
  }
  return done();
}

LoadResult<void> Assets::ReadData(std::string_view path, const FieldListBase& fields, void* target,
                                  std::string_view owner) const {
  auto file = Resolve(path, {".json"});
  if (!file) return file.error();
  // Serves as a carrier for the document and the file name used in messages; the lists for objects
  // and components stay empty.
  detail::TemplateData data;
  data.resourcePath = std::string(path);
  data.file = file.value();
  data.fileName = file.value().string();
  std::ifstream in(data.file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  if (!in) return LoadError{data.fileName, "", 0, 0, "the file cannot be read"};
  const std::string text = std::move(content).str();
  try {
    data.document = Json::parse(text);
  } catch (const Json::parse_error& e) {
    return SyntaxError(data.fileName, text, e);
  }
  Session session{data, registry(), layers()};
  // Must be set before the fields are read: it makes ReadReference refuse anything but null, so
  // the missing scratch pool is not touched.
  session.dataAsset = true;
  JsonReader root(data.document, session, "");
  fields.ReadObject(root, target, owner);
  // Fields are read straight into the target, so those that came before the error have already
  // been changed.
  if (session.error) return *session.error;
  return {};
}

}  // namespace kp
