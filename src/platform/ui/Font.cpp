/*
 * Turns characters into em metrics and atlas boxes by way of stb_truetype. Load and Default read
 * font bytes and pass them to FromMemory, which parses them. After that, a request goes from code
 * point to glyph index to a cached metric, or to a box that is drawn into an atlas page on its
 * first use. Impl owns the bytes, the caches and the pages; the caches have no lock and fill even
 * through const methods. A font without data answers every call with nominal values instead of
 * failing.
 */
#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "platform/assets/Assets.h"
#include "platform/log/Log.h"
#include "platform/render/Texture.h"

namespace kp {

namespace {

constexpr int kPageSize = 1024;
// Added once to a block's width and height, so the free texels lie right of and above each glyph.
// They keep filtering at a glyph's edge from picking up its neighbour.
constexpr int kPadding = 1;
constexpr const char* kDefaultFile = "DejaVuSans.ttf";

// A function-local static is built on first use, so the path can be set even while other globals
// are being initialised.
std::filesystem::path& DefaultPathOverride() {
  static std::filesystem::path path;
  return path;
}

// An empty file counts as unreadable, just like one that cannot be opened.
bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !out.empty();
}

// In order of preference: Default() takes the first candidate that both reads and parses.
std::vector<std::filesystem::path> DefaultCandidates() {
  std::vector<std::filesystem::path> out;
  if (!DefaultPathOverride().empty()) out.push_back(DefaultPathOverride());
  out.push_back(Assets::DefaultRoot() / "fonts" / kDefaultFile);
  out.push_back(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / kDefaultFile);
  return out;
}

}  // namespace

struct Font::Impl {
  // A strip across the page. Its height is fixed by the first block put in it, and x is the next
  // free column.
  struct Shelf {
    int y = 0;
    int height = 0;
    int x = 0;
  };
  struct Page {
    std::shared_ptr<Texture> texture;
    std::vector<Shelf> shelves;
    int nextY = 0;
  };

  // stb_truetype keeps a pointer into these bytes and reads them at each call, so they must not
  // change or move once info is initialised.
  std::vector<uint8_t> data;
  stbtt_fontinfo info{};
  bool ok = false;
  float emScale = 1;  // font units to ems
  mutable std::unordered_map<char32_t, int> glyphIndex;
  mutable std::unordered_map<char32_t, float> advances;
  mutable std::unordered_map<uint64_t, float> kerning;
  // Growing an unordered_map leaves its elements in place, so the references GetGlyph hands out
  // stay valid.
  std::unordered_map<uint64_t, Glyph> glyphs;
  // Pages are added but not removed. The vector may move them as it grows, while the textures that
  // glyphs point to stay where they are.
  std::vector<Page> pages;
  std::vector<uint8_t> scratch;

  // Index 0 is the font's "missing" glyph. It is cached like any other, so an unknown character is
  // searched for once.
  int IndexOf(char32_t cp) const {
    auto it = glyphIndex.find(cp);
    if (it != glyphIndex.end()) return it->second;
    const int index = ok ? stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) : 0;
    glyphIndex.emplace(cp, index);
    return index;
  }

  // Finds room for a w x h block; returns the page and the block's bottom-left.
  Page& Allocate(int w, int h, int& x, int& y) {
    for (Page& page : pages) {
      for (Shelf& shelf : page.shelves) {
        // A block must fit and also fill about three quarters of the shelf's height, so small
        // glyphs don't waste tall shelves: a shelf of 20 takes heights 14 to 20. The -4 loosens
        // this for low shelves, where one of 4 takes 2 to 4.
        if (h <= shelf.height && h * 4 >= shelf.height * 3 - 4 && shelf.x + w <= kPageSize) {
          x = shelf.x;
          y = shelf.y;
          shelf.x += w;
          return page;
        }
      }
      if (page.nextY + h <= kPageSize && w <= kPageSize) {
        page.shelves.push_back({page.nextY, h, w});
        x = 0;
        y = page.nextY;
        page.nextY += h;
        return page;
      }
    }
    // Nothing checks the size here, so the caller must not ask for a block larger than a page. The
    // empty texels are white with zero alpha, so blending with them at a glyph's edge doesn't
    // darken it.
    Page& page = pages.emplace_back();
    page.texture = std::make_shared<Texture>(kPageSize, kPageSize, Color{1, 1, 1, 0});
    page.texture->SetName("font atlas");
    page.shelves.push_back({0, h, w});
    page.nextY = h;
    x = 0;
    y = 0;
    return page;
  }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares it.
Font::~Font() = default;

bool Font::empty() const { return !impl_->ok; }

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> ttf, std::string name) {
  std::shared_ptr<Font> font(new Font());
  Impl& impl = *font->impl_;
  impl.data = std::move(ttf);
  // Offset 0 is asked for font number 0, the first one if the file is a collection. No bytes count
  // as no font, without a call into stb_truetype.
  const int offset = impl.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl.info, impl.data.data(), offset)) {
    LogWarning("'{}' is not a TrueType font", name);
    return nullptr;
  }
  impl.ok = true;
  // One em scaled to one pixel gives the factor from font units to ems: at 2048 units per em, an
  // advance of 1024 becomes 0.5.
  impl.emScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &gap);
  font->ascent_ = static_cast<float>(ascent) * impl.emScale;
  font->descent_ = static_cast<float>(descent) * impl.emScale;
  font->lineGap_ = static_cast<float>(gap) * impl.emScale;
  font->name_ = std::move(name);
  return font;
}

void Font::SetDefaultPath(std::filesystem::path path) { DefaultPathOverride() = std::move(path); }

// The choice is made once, at the first call, and a Load that falls back here counts as one. A
// later SetDefaultPath changes nothing.
std::shared_ptr<Font> Font::Default() {
  // Never destroyed: its atlas may be in use until the very end of the run.
  static std::shared_ptr<Font>* font = [] {
    for (const auto& candidate : DefaultCandidates()) {
      std::vector<uint8_t> bytes;
      if (!ReadFile(candidate, bytes)) continue;
      if (auto f = FromMemory(std::move(bytes), candidate.string())) return new std::shared_ptr<Font>(std::move(f));
    }
    LogError("no default font found ({} under the assets folder or the system's fonts); text draws nothing",
             kDefaultFile);
    // An empty font rather than null, so callers can use the result unchecked.
    std::shared_ptr<Font> none(new Font());
    none->name_ = "(no font)";
    return new std::shared_ptr<Font>(std::move(none));
  }();
  return *font;
}

// The cache holds weak pointers, so a font goes away with its last user and is read again when
// next asked for. The fallback is not cached under the failing path, so the file is tried again at
// the next call.
std::shared_ptr<Font> Font::Load(const std::filesystem::path& path) {
  static std::map<std::string, std::weak_ptr<Font>> cache;
  static std::map<std::string, bool> warned;
  // "fonts/./a.ttf" and "fonts/a.ttf" share one entry. Only the text is normalised: a relative and
  // an absolute path to one file stay apart.
  const std::string key = path.lexically_normal().string();
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto font = it->second.lock()) return font;
  }
  std::vector<uint8_t> bytes;
  std::shared_ptr<Font> font;
  if (ReadFile(path, bytes)) {
    font = FromMemory(std::move(bytes), key);
  } else if (!warned[key]) {
    LogWarning("cannot read the font '{}'; using the default font", key);
  }
  warned[key] = true;
  if (!font) return Default();
  cache[key] = font;
  return font;
}

float Font::Advance(char32_t cp) const {
  if (!impl_->ok) return 0.5f;
  auto [it, added] = impl_->advances.try_emplace(cp, 0.0f);
  if (added) {
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, impl_->IndexOf(cp), &advance, &lsb);
    it->second = static_cast<float>(advance) * impl_->emScale;
  }
  return it->second;
}

float Font::Kerning(char32_t left, char32_t right) const {
  if (!impl_->ok) return 0;
  // The left character fills the high half, so "AV" and "VA" are separate entries.
  const uint64_t key = (static_cast<uint64_t>(left) << 32) | static_cast<uint64_t>(right);
  auto [it, added] = impl_->kerning.try_emplace(key, 0.0f);
  if (added)
    it->second =
        static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, impl_->IndexOf(left), impl_->IndexOf(right))) *
        impl_->emScale;
  return it->second;
}

bool Font::HasGlyph(char32_t cp) const { return impl_->ok && impl_->IndexOf(cp) != 0; }

size_t Font::pageCount() const { return impl_->pages.size(); }

// Boxes are cached by glyph index, not by character, so characters that share a glyph, the missing
// ones included, share one box.
const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  Impl& impl = *impl_;
  const int index = impl.IndexOf(cp);
  // The clamped size fits in the low 16 bits: index 36 at 32 pixels gives 36 * 65536 + 32.
  const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(index)) << 16) | static_cast<uint64_t>(pixelSize);
  if (auto it = impl.glyphs.find(key); it != impl.glyphs.end()) return it->second;

  // Stored even when it stays empty, so a space or a glyph too large for a page is worked out only
  // once.
  Glyph glyph;
  if (impl.ok) {
    const float scale = stbtt_ScaleForMappingEmToPixels(&impl.info, static_cast<float>(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // This box has y down from the baseline, hence the changed signs below: y0 = -20 and y1 = 5
    // become top 20 and bottom -5.
    stbtt_GetGlyphBitmapBox(&impl.info, index, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (w > 0 && h > 0 && w + kPadding <= kPageSize && h + kPadding <= kPageSize) {
      impl.scratch.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
      stbtt_MakeGlyphBitmap(&impl.info, impl.scratch.data(), w, h, w, scale, scale, index);
      int ax = 0, ay = 0;
      Impl::Page& page = impl.Allocate(w + kPadding, h + kPadding, ax, ay);
      std::vector<uint8_t>& pixels = page.texture->MutablePixels();
      // stb's rows run top down, the atlas's bottom up.
      for (int row = 0; row < h; ++row) {
        const uint8_t* src = impl.scratch.data() + static_cast<size_t>(row) * static_cast<size_t>(w);
        // With h = 10, source row 0 lands on ay + 9 and row 9 on ay.
        const int y = ay + (h - 1 - row);
        uint8_t* dst = pixels.data() + (static_cast<size_t>(y) * kPageSize + static_cast<size_t>(ax)) * 4;
        for (int col = 0; col < w; ++col) {
          dst[col * 4 + 0] = 255;
          dst[col * 4 + 1] = 255;
          dst[col * 4 + 2] = 255;
          dst[col * 4 + 3] = src[col];
        }
      }
      glyph.texture = page.texture.get();
      glyph.uvMin = {static_cast<float>(ax) / kPageSize, static_cast<float>(ay) / kPageSize};
      glyph.uvMax = {static_cast<float>(ax + w) / kPageSize, static_cast<float>(ay + h) / kPageSize};
      glyph.left = static_cast<float>(x0);
      glyph.right = static_cast<float>(x1);
      glyph.top = static_cast<float>(-y0);
      glyph.bottom = static_cast<float>(-y1);
    }
  }
  return impl.glyphs.emplace(key, glyph).first->second;
}

}  // namespace kp
