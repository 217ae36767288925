/*
 * Turns resource paths and authored definitions into sprites, reading each file through per-type
 * caches that last for the run. A path goes through Read, which prefers a sprite file and
 * otherwise takes the whole image; an inline definition goes through the field reader at the end.
 * Both routes load the texture first, check the definition against its size with Problem, and only
 * then build with Make. A fallback texture skips the check, so a missing image still gives
 * something to draw.
 */
#include "platform/render/SpriteAssets.h"

#include <fmt/core.h>

#include <map>

#include "platform/assets/Assets.h"
#include "platform/log/Log.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderFields.h"
#include "platform/render/Texture.h"
#include "platform/scene/Layers.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {

void SpriteDefinition::Describe(FieldList<SpriteDefinition>& f) {
  f.Field("texture", &SpriteDefinition::texture)
      .Field("rect", &SpriteDefinition::rect)
      .Field("border", &SpriteDefinition::border)
      .Field("pivot", &SpriteDefinition::pivot)
      .Field("pixelsPerUnit", &SpriteDefinition::pixelsPerUnit);
}

namespace {

// An empty path means no root has been set. As a function-local static it is constructed on first
// use, whatever the order in which other statics start.
std::filesystem::path& RootOverride() {
  static std::filesystem::path root;
  return root;
}

// Kept to the end of the run (and never destroyed: a texture may be in use by
// the renderer until then). A file is read once even though a template's
// fields are read both when it is checked and when it is built.
template <class T>
std::map<std::string, std::shared_ptr<T>, std::less<>>& CacheOf() {
  // Each T has its own map, so a texture and a sprite can never be mistaken for one another under
  // the same key.
  static auto* cache = new std::map<std::string, std::shared_ptr<T>, std::less<>>();
  return *cache;
}

// The whole texture when the definition leaves the rect empty.
Rect EffectiveRect(const SpriteDefinition& d, const Texture& t) {
  // Only both sizes at 0 stand for the whole texture. A rect of 0 by 32 is returned as it is, and
  // Problem then rejects it.
  if (d.rect.width == 0 && d.rect.height == 0)
    return {0, 0, static_cast<float>(t.width()), static_cast<float>(t.height())};
  return d.rect;
}

std::string Found(const Rect& r) { return fmt::format("[{}, {}, {}, {}]", r.x, r.y, r.width, r.height); }
std::string Found(const SpriteBorder& b) { return fmt::format("[{}, {}, {}, {}]", b.left, b.bottom, b.right, b.top); }

}  // namespace

// Cache keys contain the root, so after a change to a different folder the same resource path is
// looked up afresh; entries from the former root stay in memory.
void SpriteAssets::SetRoot(std::filesystem::path root) { RootOverride() = std::move(root); }

std::filesystem::path SpriteAssets::Root() {
  return RootOverride().empty() ? RenderAssets::Root() : RootOverride();
}

std::shared_ptr<Texture> SpriteAssets::LoadTexture(std::string_view path) {
  auto& cache = CacheOf<Texture>();
  // Normalising makes "ui/../ui/coin" and "ui/coin" share one entry. The extension is appended to
  // the string, so a dot within the name survives.
  const std::filesystem::path file = (Root() / (std::string(path) + ".png")).lexically_normal();
  const std::string key = file.string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto texture = Texture::LoadPng(file);
  if (!texture->isFallback()) texture->SetName(std::string(path));
  // A fallback is cached too: a file that could not be loaded is tried once, and later calls get
  // the same texture back.
  cache[key] = texture;
  return texture;
}

// The first failing test decides the message and the member, so the order matters: the border is
// measured against a rect already known to be positive and inside the texture.
std::string SpriteAssets::Problem(const SpriteDefinition& d, const Texture& t, std::string& member) {
  const Rect r = EffectiveRect(d, t);
  const float w = static_cast<float>(t.width()), h = static_cast<float>(t.height());
  if (r.width <= 0 || r.height <= 0) {
    member = "rect";
    return "expected a width and a height above 0 (or both 0 for the whole texture), found " + Found(r);
  }
  if (r.x < 0 || r.y < 0 || r.xMax() > w || r.yMax() > h) {
    member = "rect";
    return fmt::format("expected a rect inside the {}x{} texture '{}', found {}", t.width(), t.height(),
                       d.texture.path, Found(r));
  }
  const SpriteBorder& b = d.border;
  if (b.left < 0 || b.bottom < 0 || b.right < 0 || b.top < 0) {
    member = "border";
    return "expected borders of 0 pixels or more, found " + Found(b);
  }
  // Borders may meet but not overlap: in a rect 32 wide, 16 + 16 passes and 20 + 13 = 33 fails.
  if (b.left + b.right > r.width || b.bottom + b.top > r.height) {
    member = "border";
    return fmt::format(
        "expected borders that fit the {}x{} rect (left + right at most its width, bottom + top at most its "
        "height), found {}",
        r.width, r.height, Found(b));
  }
  // Written as a negation so that NaN is refused as well.
  if (!(d.pixelsPerUnit > 0)) {
    member = "pixelsPerUnit";
    return fmt::format("expected a number above 0, found {}", d.pixelsPerUnit);
  }
  member.clear();
  return {};
}

std::shared_ptr<Sprite> SpriteAssets::Make(const SpriteDefinition& d, std::shared_ptr<Texture> texture) {
  // The authored rect and border were measured on the intended image, so they are dropped here and
  // the fallback is drawn whole with a centred pivot.
  if (!texture || texture->isFallback()) {
    auto sprite = Sprite::FromTexture(texture ? std::move(texture) : Texture::Magenta());
    sprite->name = d.texture.path;
    return sprite;
  }
  auto sprite = Sprite::Create(texture, EffectiveRect(d, *texture), d.pivot, d.pixelsPerUnit);
  sprite->border = d.border;
  sprite->name = d.texture.path;
  return sprite;
}

LoadResult<std::shared_ptr<Sprite>> SpriteAssets::Read(std::string_view path) {
  auto& cache = CacheOf<Sprite>();
  // The key has no extension, because the same path may end up as a sprite file or as a bare
  // image.
  const std::string key = (Root() / std::string(path)).lexically_normal().string();
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  // A sprite file refers to nothing in a scene: no component types or layers.
  static const TypeRegistry* const kNoTypes = new TypeRegistry();
  static const LayerTable* const kLayers = new LayerTable();
  const Assets files(*kNoTypes, *kLayers, Root());
  const std::string spriteFile = std::string(path) + ".sprite";
  std::shared_ptr<Sprite> sprite;
  // Only a sprite file that cannot be resolved leads to the bare image. One that resolves but is
  // malformed returns its error, and since errors are not cached, the next Read tries the file
  // again.
  if (auto file = files.Resolve(spriteFile, {".json"}); file.ok()) {
    SpriteDefinition d;
    if (auto read = files.ReadData(spriteFile, FieldListOf<SpriteDefinition>(), &d, "Sprite"); !read.ok())
      return read.error();
    const std::string fileName = file.value().string();
    if (d.texture.empty()) return LoadError{fileName, "/texture", 0, 0, "expected the texture's resource path"};
    auto texture = LoadTexture(d.texture.path);
    std::string member;
    // The fallback's size says nothing about the intended image, so checking the rect against it
    // would report a false error.
    if (!texture->isFallback())
      if (std::string problem = Problem(d, *texture, member); !problem.empty())
        return LoadError{fileName, "/" + member, 0, 0, problem};
    sprite = Make(d, std::move(texture));
  } else {
    sprite = Sprite::FromTexture(LoadTexture(path));
  }
  // Make named the sprite after its texture; a sprite read by path carries that path instead,
  // which may differ from the texture's.
  sprite->name = std::string(path);
  cache[key] = sprite;
  return sprite;
}

std::shared_ptr<Sprite> SpriteAssets::Load(std::string_view path) {
  auto read = Read(path);
  if (read.ok()) return read.value();
  LogWarning("{}; drawing the sprite '{}' magenta", read.error().ToString(), path);
  // This sprite is built anew and not cached, so each Load of a malformed file reads it and warns
  // again.
  auto sprite = Sprite::FromTexture(Texture::Magenta());
  sprite->name = std::string(path);
  return sprite;
}

// --- Authored fields. ---

void FieldTraits<SpriteBorder>::Read(FieldReader& r, SpriteBorder& v) {
  // The order must match the members of SpriteBorder, because the values are put back by position.
  static constexpr std::string_view kNames[4] = {"left", "bottom", "right", "top"};
  float values[4] = {v.left, v.bottom, v.right, v.top};
  field::ReadFourFloats(r, values, kNames, "a border");
  v = {values[0], values[1], values[2], values[3]};
}

// The target changes only on success or on an explicit null; every error path returns with the
// former sprite still in v.
void FieldTraits<std::shared_ptr<Sprite>>::Read(FieldReader& r, std::shared_ptr<Sprite>& v) {
  if (r.kind() == FieldReader::Kind::Null) {
    v.reset();
    return;
  }
  if (r.kind() == FieldReader::Kind::String) {
    std::string path;
    r.ReadAssetPath(path);
    if (r.failed()) return;
    auto read = SpriteAssets::Read(path);
    if (!read.ok()) return r.Error(read.error().ToString());
    v = read.value();
    return;
  }
  if (r.kind() != FieldReader::Kind::Object) {
    r.Expected("a sprite's resource path, a sprite {\"texture\", \"rect\", \"border\", \"pivot\", \"pixelsPerUnit\"} or null");
    return;
  }
  // An inline definition gives a new sprite on each read, while its texture still comes from the
  // cache: two fields with the same text hold two sprites over one texture.
  SpriteDefinition d;
  FieldListOf<SpriteDefinition>().Read(r, d, "Sprite");
  if (r.failed()) return;
  if (d.texture.empty()) return r.Error("expected a sprite with a \"texture\" resource path");
  auto texture = SpriteAssets::LoadTexture(d.texture.path);
  std::string member;
  if (!texture->isFallback()) {
    if (std::string problem = SpriteAssets::Problem(d, *texture, member); !problem.empty()) {
      // The error is placed on the member at fault; if that member cannot be visited, it goes to
      // the whole object so that it is not lost.
      if (!r.VisitMember(member, [&](FieldReader& e) { e.Error(problem); })) r.Error(problem);
      return;
    }
  }
  v = SpriteAssets::Make(d, std::move(texture));
}

}  // namespace kp
