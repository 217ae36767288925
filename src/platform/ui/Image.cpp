/*
 * Turns an image's settings into quads in the element's own space. Populate picks the sprite,
 * shrinks the rect if the aspect is to be kept, then branches by type into one quad, a cut part, a
 * fan of triangles or a grid of up to nine pieces. The branches all emit through one QuadMaker,
 * which carries the colour, the texture and the mapping from position to uv. Layout sizes and
 * slice borders use the same factor from sprite pixels to canvas units.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace kp {

namespace {

// Canvas units per sprite pixel: sprites at 100 pixels per unit map one to one.
float UnitsPerPixel(const Sprite& s) { return s.pixelsPerUnit > 0 ? 100.0f / s.pixelsPerUnit : 1.0f; }

// Refers to the caller's list rather than owning one, so it must not outlive the Populate call
// that makes it.
struct QuadMaker {
  std::vector<UiQuad>& out;
  Color color;
  const Texture* texture;
  Rect rect;  // the whole image, for uv mapping
  Vec2 uvMin;
  Vec2 uvMax;

  // Linear across the image: in a rect from 0 to 200 with u from 0.25 to 0.75, x = 50 gives 0.375.
  // A rect without width or height yields the minimum instead of dividing by zero.
  Vec2 UvAt(Vec2 p) const {
    const float u = rect.width != 0 ? (p.x - rect.x) / rect.width : 0;
    const float v = rect.height != 0 ? (p.y - rect.y) / rect.height : 0;
    return {uvMin.x + (uvMax.x - uvMin.x) * u, uvMin.y + (uvMax.y - uvMin.y) * v};
  }
  void Quad(const Rect& r, Vec2 uv0, Vec2 uv1) const {
    // Pieces without area are dropped here, so callers needn't test for them, such as the column
    // of a border that is 0.
    if (r.width <= 0 || r.height <= 0) return;
    UiQuad q;
    q.corners[0] = {r.xMin(), r.yMin(), 0};
    q.corners[1] = {r.xMin(), r.yMax(), 0};
    q.corners[2] = {r.xMax(), r.yMax(), 0};
    q.corners[3] = {r.xMax(), r.yMin(), 0};
    q.uv[0] = {uv0.x, uv0.y};
    q.uv[1] = {uv0.x, uv1.y};
    q.uv[2] = {uv1.x, uv1.y};
    q.uv[3] = {uv1.x, uv0.y};
    q.color = color;
    q.texture = texture;
    out.push_back(q);
  }
  // A part of the image, its uvs taken from where it lies.
  void Part(const Rect& r) const { Quad(r, UvAt(r.min()), UvAt(r.max())); }
  void Triangle(Vec2 a, Vec2 b, Vec2 c) const {
    UiQuad q;
    // The last corner is repeated, which leaves the quad's other half without area.
    const Vec2 p[4] = {a, b, c, c};
    for (int i = 0; i < 4; ++i) {
      q.corners[i] = {p[i].x, p[i].y, 0};
      q.uv[i] = UvAt(p[i]);
    }
    q.color = color;
    q.texture = texture;
    out.push_back(q);
  }
};

// Where a ray from the rect's centre at `degrees` leaves the rect.
Vec2 Boundary(const Rect& r, float degrees) {
  const float a = degrees * Mathf::Deg2Rad;
  const Vec2 d{std::cos(a), std::sin(a)};
  const float hw = r.width * 0.5f;
  const float hh = r.height * 0.5f;
  // The nearer side ends the ray. In a 200 x 100 rect at 45 degrees, the sides are reached after
  // 141.4 and 70.7, so the point is (50, 50) from the centre. A component near zero is skipped to
  // avoid the division; both can't be near zero at once, so t ends up finite.
  float t = Mathf::Infinity;
  if (std::fabs(d.x) > 1e-6f) t = std::min(t, hw / std::fabs(d.x));
  if (std::fabs(d.y) > 1e-6f) t = std::min(t, hh / std::fabs(d.y));
  return r.center() + d * t;
}

// Walks the rect's outline from the start angle through the corners the sweep passes to the end
// angle, and joins each pair of neighbouring points to the centre. A square filled a quarter
// clockwise from the bottom passes only the lower left corner, at offset 45, and gives two
// triangles.
void RadialFill(const QuadMaker& maker, const Rect& r, float amount, int origin, bool clockwise) {
  static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float sweep = amount * 360.0f;
  const float sign = clockwise ? -1.0f : 1.0f;
  struct Point {
    float offset;
    Vec2 p;
  };
  std::vector<Point> points{{0, Boundary(r, start)}};
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  const Vec2 corners[4] = {{hw, hh}, {-hw, hh}, {-hw, -hh}, {hw, -hh}};
  for (const Vec2& c : corners) {
    const float angle = std::atan2(c.y, c.x) * Mathf::Rad2Deg;
    // Degrees travelled from the start in the direction of the fill, wrapped to one turn, so both
    // directions compare with sweep alike.
    const float offset = Mathf::Repeat(sign * (angle - start), 360.0f);
    if (offset > 0 && offset < sweep) points.push_back({offset, r.center() + c});
  }
  // The corners were added in a fixed order, not the order of the fill. The start point keeps its
  // place at the front.
  std::sort(points.begin() + 1, points.end(), [](const Point& a, const Point& b) { return a.offset < b.offset; });
  points.push_back({sweep, Boundary(r, start + sign * sweep)});
  for (size_t i = 0; i + 1 < points.size(); ++i) maker.Triangle(r.center(), points[i].p, points[i + 1].p);
}

}  // namespace

Vec2 Image::spriteSize() const {
  const Sprite* s = activeSprite();
  if (!s) return {0, 0};
  return s->rect.size() * UnitsPerPixel(*s);
}

// Without a sprite this asks for zero rather than saying nothing, which would take a negative
// value.
float Image::preferredWidth() const { return activeSprite() ? spriteSize().x : 0.0f; }
float Image::preferredHeight() const { return activeSprite() ? spriteSize().y : 0.0f; }

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !activeSprite()) return;
  const Vec2 s = spriteSize();
  // The anchors are brought together first, so that the size delta is the whole size.
  rt->SetAnchors(rt->anchorMin(), rt->anchorMin());
  rt->SetSizeDelta(s);
}

void Image::Populate(std::vector<UiQuad>& out, const UiPopulateContext& /*context*/) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  const Sprite* s = activeSprite();
  const Texture* texture = s && s->texture ? s->texture.get() : nullptr;
  const Vec2 uvMin = s ? s->uvMin() : Vec2{0, 0};
  const Vec2 uvMax = s ? s->uvMax() : Vec2{1, 1};

  // Only one side shrinks, and the pivot decides where the spare room goes: a square sprite in a
  // 200 x 100 rect becomes 100 wide and moves right by 100 * pivot.x. The tests for positive sizes
  // protect the divisions.
  if (preserveAspect && s && type != Type::Sliced && s->rect.width > 0 && s->rect.height > 0 && r.width > 0 &&
      r.height > 0) {
    const float spriteRatio = s->rect.width / s->rect.height;
    const Vec2 pivot = rt->pivot();
    if (spriteRatio > r.width / r.height) {
      const float old = r.height;
      r.height = r.width / spriteRatio;
      r.y += (old - r.height) * pivot.y;
    } else {
      const float old = r.width;
      r.width = r.height * spriteRatio;
      r.x += (old - r.width) * pivot.x;
    }
  }

  // Made after the aspect fit, so that uvs are measured over the shrunken rect.
  const QuadMaker maker{out, drawColor(), texture, r, uvMin, uvMax};
  switch (type) {
    case Type::Simple:
      maker.Quad(r, uvMin, uvMax);
      return;
    case Type::Filled: {
      const float amount = Mathf::Clamp01(fillAmount);
      if (amount <= 0) return;
      if (fillMethod == FillMethod::Horizontal) {
        Rect part = r;
        part.width = r.width * amount;
        // Any origin other than Right fills from the left. Part takes its uvs from the position,
        // so the sprite is cut off, not squeezed.
        if (fillOrigin == Right) part.x = r.xMax() - part.width;
        maker.Part(part);
      } else if (fillMethod == FillMethod::Vertical) {
        Rect part = r;
        part.height = r.height * amount;
        if (fillOrigin == Top) part.y = r.yMax() - part.height;
        maker.Part(part);
      } else if (amount >= 1) {
        // A full circle is the whole rect, so one quad does.
        maker.Quad(r, uvMin, uvMax);
      } else {
        RadialFill(maker, r, amount, fillOrigin, fillClockwise);
      }
      return;
    }
    case Type::Sliced:
      break;
  }

  const SpriteBorder border = s ? s->border : SpriteBorder{};
  if (!s || (border.left <= 0 && border.right <= 0 && border.top <= 0 && border.bottom <= 0)) {
    maker.Quad(r, uvMin, uvMax);
    return;
  }
  const float upp = UnitsPerPixel(*s);
  float left = border.left * upp, right = border.right * upp;
  float bottom = border.bottom * upp, top = border.top * upp;
  // Borders wider than the rect shrink in proportion, or the outer columns would overlap: 20 and
  // 40 in a width of 30 become 10 and 20, leaving the middle column empty.
  if (left + right > r.width && left + right > 0) {
    const float k = r.width / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > r.height && bottom + top > 0) {
    const float k = r.height / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float texW = texture ? static_cast<float>(texture->width()) : 1.0f;
  const float texH = texture ? static_cast<float>(texture->height()) : 1.0f;
  const float xs[4] = {r.xMin(), r.xMin() + left, r.xMax() - right, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + bottom, r.yMax() - top, r.yMax()};
  // The uvs use the unscaled border in pixels, so a shrunken border still shows all of its part of
  // the sprite.
  const float us[4] = {uvMin.x, uvMin.x + border.left / texW, uvMax.x - border.right / texW, uvMax.x};
  const float vs[4] = {uvMin.y, uvMin.y + border.bottom / texH, uvMax.y - border.top / texH, uvMax.y};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      maker.Quad(Rect::MinMax(xs[x], ys[y], xs[x + 1], ys[y + 1]), {us[x], vs[y]}, {us[x + 1], vs[y + 1]});
    }
  }
}

}  // namespace kp
