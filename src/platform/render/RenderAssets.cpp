#include "platform/render/RenderAssets.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderFields.h"
#include "platform/render/Texture.h"

namespace kp {

namespace {

// An empty path means that no override is set, which Root() tests for.
std::filesystem::path& RootOverride() {
  static std::filesystem::path root;
  return root;
}

// Weak pointers, so the cache shares an asset among its users without keeping it alive once the
// last one lets go.
template <class T>
using Cache = std::map<std::string, std::weak_ptr<T>, std::less<>>;

// Returns the live asset under the key, or runs load and stores its result. An expired entry stays
// in the map until the next request for that key overwrites it.
template <class T, class Load>
std::shared_ptr<T> Cached(Cache<T>& cache, const std::string& key, Load&& load) {
  // lock() tests and takes ownership in one step, so the asset cannot be released between the
  // check and the return.
  if (auto it = cache.find(key); it != cache.end())
    if (auto hit = it->second.lock()) return hit;
  std::shared_ptr<T> made = load();
  cache[key] = made;
  return made;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHexColor(std::string_view s, Color& out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  float c[4] = {1, 1, 1, 1};
  // i steps over digit pairs, which start at i + 1 because of the '#'. "#ff8000" gives ff, 80, 00
  // at i = 0, 2, 4, so 1, 128 / 255 = 0.502 and 0; the loop ends at i = 6 and alpha keeps its 1.
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int v = 0;
    for (char ch : s.substr(i + 1, 2)) {
      v *= 16;
      if (ch >= '0' && ch <= '9') v += ch - '0';
      else if (ch >= 'a' && ch <= 'f') v += ch - 'a' + 10;
      else if (ch >= 'A' && ch <= 'F') v += ch - 'A' + 10;
      else return false;
    }
    c[i / 2] = v / 255.0f;
  }
  // Written only after every digit has parsed, so a false return leaves out untouched.
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

bool ParseBlend(std::string_view name, BlendMode& out) {
  for (const auto& e : EnumNames(BlendMode{}))
    if (e.name == name) {
      out = e.value;
      return true;
    }
  return false;
}

std::shared_ptr<Material> MagentaMaterial(std::string name) {
  auto m = Material::Create("Unlit");
  m->name = std::move(name);
  m->SetColor(Color::magenta);
  return m;
}

// The first problem abandons the partly filled material and returns a magenta one instead.
// LoadMaterial caches that result too, so while it is in use the file is not read again and the
// warning is not repeated.
std::shared_ptr<Material> ReadMaterialFile(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file);
  if (!in) {
    LogWarning("Material '{}' not found ({}); drawing it magenta", name, file.string());
    return MagentaMaterial(name);
  }
  // The false turns parse exceptions off: malformed text yields a discarded value, caught by the
  // check below.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  // The pointer leads to the offending value, such as "/properties/tint/2" for the third element
  // of a property named tint.
  auto bad = [&](const std::string& pointer, const std::string& what) {
    LogWarning("Material '{}' ({}) at {}: expected {}; drawing it magenta", name, file.string(), pointer, what);
    return MagentaMaterial(name);
  };
  if (j.is_discarded() || !j.is_object()) return bad("/", "a JSON object");
  auto m = Material::Create(j.value("shader", std::string("Standard")));
  m->name = name;
  if (j.contains("blend")) {
    if (!j["blend"].is_string() || !ParseBlend(j["blend"].get<std::string>(), m->blend))
      return bad("/blend", "Opaque, Cutout, Transparent or Additive");
  }
  if (j.contains("doubleSided")) {
    if (!j["doubleSided"].is_boolean()) return bad("/doubleSided", "true or false");
    m->doubleSided = j["doubleSided"].get<bool>();
  }
  if (j.contains("properties")) {
    const nlohmann::json& props = j["properties"];
    if (!props.is_object()) return bad("/properties", "an object");
    for (auto it = props.begin(); it != props.end(); ++it) {
      const std::string pointer = "/properties/" + it.key();
      const nlohmann::json& v = it.value();
      Color c;
      if (v.is_number()) {
        m->SetFloat(it.key(), v.get<float>());
      } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so a three-element array is opaque: [1, 0.5, 0] becomes (1, 0.5, 0,
        // 1).
        float f[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
          if (!v[i].is_number()) return bad(pointer + "/" + std::to_string(i), "a number");
          f[i] = v[i].get<float>();
        }
        m->SetColor(it.key(), {f[0], f[1], f[2], f[3]});
      } else if (v.is_string() && ParseHexColor(v.get<std::string>(), c)) {
        m->SetColor(it.key(), c);
      } else if (v.is_string()) {
        // Reached only when the string is not a hex colour, so the colour test has to come first.
        m->SetTexture(it.key(), RenderAssets::LoadTexture(v.get<std::string>()));
      } else {
        return bad(pointer, "a number, a colour or a texture path");
      }
    }
  }
  return m;
}

}  // namespace

// Affects later loads only. Cache keys contain the root, so the same name under a different root
// is a separate entry, and assets already handed out stay as they are. An empty path returns to
// the default root.
void RenderAssets::SetRoot(std::filesystem::path root) { RootOverride() = std::move(root); }

std::filesystem::path RenderAssets::Root() {
  return RootOverride().empty() ? Assets::DefaultRoot() : RootOverride();
}

std::shared_ptr<Texture> RenderAssets::LoadTexture(std::string_view path) {
  static Cache<Texture> cache;
  // Normalising is purely textual and lets "a/../b" and "b" share one cache entry. The extension
  // is appended here, so callers pass the path without it.
  const std::filesystem::path file = (Root() / (std::string(path) + ".png")).lexically_normal();
  return Cached(cache, file.string(), [&] {
    auto t = Texture::LoadPng(file);
    // Runs only on a cache miss, so the asset carries the spelling used by whoever loaded it
    // first.
    t->SetName(std::string(path));
    return t;
  });
}

// Primitive names win over files: "Cube" gives the shared primitive even if the root holds a
// Cube.obj.
std::shared_ptr<Mesh> RenderAssets::LoadMesh(std::string_view nameOrPath) {
  if (auto builtin = Mesh::Builtin(nameOrPath)) return builtin;
  static Cache<Mesh> cache;
  const std::filesystem::path file = (Root() / (std::string(nameOrPath) + ".obj")).lexically_normal();
  return Cached(cache, file.string(), [&] {
    auto m = Mesh::LoadObj(file);
    m->name = std::string(nameOrPath);
    return m;
  });
}

std::shared_ptr<Material> RenderAssets::LoadMaterial(std::string_view path) {
  static Cache<Material> cache;
  const std::filesystem::path file = (Root() / (std::string(path) + ".json")).lexically_normal();
  return Cached(cache, file.string(), [&] { return ReadMaterialFile(file, std::string(path)); });
}

// --- Authored fields. ---

void field::ReadFourFloats(FieldReader& r, float (&out)[4], const std::string_view (&names)[4], std::string_view noun) {
  const std::string list = fmt::format("{}, {}, {}, {}", names[0], names[1], names[2], names[3]);
  // Values are read into a copy that starts from the current ones. An object may therefore name
  // just some members: {"width": 5} on a rect of (0, 0, 10, 10) gives (0, 0, 5, 10).
  float read[4] = {out[0], out[1], out[2], out[3]};
  if (r.kind() == FieldReader::Kind::Array) {
    if (r.size() != 4) {
      r.Expected("[" + list + "]");
      return;
    }
    r.ForEachElement([&](size_t i, FieldReader& e) { field::ReadFloat(e, read[i]); });
  } else if (r.kind() == FieldReader::Kind::Object) {
    r.ForEachMember([&](std::string_view name, FieldReader& e) {
      // The return inside this loop leaves only the lambda, so a known member skips the warning
      // below and reading goes on with the next member.
      for (int i = 0; i < 4; ++i)
        if (name == names[i]) return field::ReadFloat(e, read[i]);
      if (!IsCommentKey(name)) e.Warning(fmt::format("unknown member of {} ({})", noun, list));
    });
  } else {
    r.Expected(fmt::format("[{}] or {{\"{}\", \"{}\", \"{}\", \"{}\"}}", list, names[0], names[1], names[2], names[3]));
    return;
  }
  // A failed read leaves out with the values it came in with.
  if (!r.failed()) std::copy(read, read + 4, out);
}

void FieldTraits<Rect>::Read(FieldReader& r, Rect& v) {
  static constexpr std::string_view kNames[4] = {"x", "y", "width", "height"};
  float values[4] = {v.x, v.y, v.width, v.height};
  field::ReadFourFloats(r, values, kNames, "a rect");
  v = {values[0], values[1], values[2], values[3]};
}

void FieldTraits<std::shared_ptr<Mesh>>::Read(FieldReader& r, std::shared_ptr<Mesh>& v) {
  if (r.kind() == FieldReader::Kind::Null) {
    v.reset();
    return;
  }
  std::string name;
  // Primitive names are tried before the value is read as an asset path, so they are never handled
  // as files.
  if (r.kind() == FieldReader::Kind::String) {
    r.GetString(name);
    if (auto builtin = Mesh::Builtin(name)) {
      v = builtin;
      return;
    }
  }
  std::string path;
  r.ReadAssetPath(path);
  // An empty path clears the field, while a failed read leaves the earlier mesh in place.
  if (!r.failed()) v = path.empty() ? nullptr : RenderAssets::LoadMesh(path);
}

void FieldTraits<std::shared_ptr<Texture>>::Read(FieldReader& r, std::shared_ptr<Texture>& v) {
  std::string path;
  r.ReadAssetPath(path);
  if (!r.failed()) v = path.empty() ? nullptr : RenderAssets::LoadTexture(path);
}

// A path gives the cached material shared with its other users; an object gives a new material on
// each read, so its settings belong to this field alone.
void FieldTraits<std::shared_ptr<Material>>::Read(FieldReader& r, std::shared_ptr<Material>& v) {
  if (r.kind() != FieldReader::Kind::Object) {
    std::string path;
    r.ReadAssetPath(path);
    if (!r.failed()) v = path.empty() ? nullptr : RenderAssets::LoadMaterial(path);
    return;
  }
  // The shader first: it decides the defaults the other members change.
  std::string shader = "Standard";
  r.VisitMember("shader", [&](FieldReader& e) { field::ReadString(e, shader); });
  auto m = Material::Create(shader);
  // Cleared so that the end of the function can tell whether the author gave a name; without one
  // the shader's name is used.
  m->name.clear();
  r.ForEachMember([&](std::string_view name, FieldReader& e) {
    // Already read above; the branch keeps it from being reported as an unknown member.
    if (name == "shader") {
      return;
    } else if (name == "name") {
      field::ReadString(e, m->name);
    } else if (name == "blend") {
      FieldTraits<BlendMode>::Read(e, m->blend);
    } else if (name == "doubleSided") {
      field::ReadBool(e, m->doubleSided);
    } else if (name == "properties") {
      if (e.kind() != FieldReader::Kind::Object) {
        e.Expected("an object of material properties");
        return;
      }
      e.ForEachMember([&](std::string_view property, FieldReader& p) {
        if (IsCommentKey(property)) return;
        std::string text;
        Color c;
        if (p.kind() == FieldReader::Kind::Number) {
          float f = 0;
          field::ReadFloat(p, f);
          m->SetFloat(property, f);
        } else if (p.kind() == FieldReader::Kind::Array || p.kind() == FieldReader::Kind::Object) {
          field::ReadColor(p, c);
          // GetString fills text before ParseHexColor looks at it, so the order of these
          // conditions matters. A string that is not a colour falls through to the asset path
          // below.
          m->SetColor(property, c);
        } else if (p.kind() == FieldReader::Kind::String && p.GetString(text) && ParseHexColor(text, c)) {
          m->SetColor(property, c);
        } else {
          std::string path;
          p.ReadAssetPath(path);
          // An empty path sets a null texture explicitly instead of leaving the property alone.
          m->SetTexture(property, path.empty() ? nullptr : RenderAssets::LoadTexture(path));
        }
      });
    } else if (!IsCommentKey(name)) {
      e.Warning("unknown member of a material (shader, name, blend, doubleSided, properties)");
    }
  });
  // The new material replaces the field's value only now, so a failed read never exposes a
  // half-filled one.
  if (!r.failed()) {
    if (m->name.empty()) m->name = m->shader;
    v = std::move(m);
  }
}

}  // namespace kp
