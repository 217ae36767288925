#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RenderFixture.h"
#include "platform/input/Input.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"

namespace kp {
namespace {

using testing::ColorNear;
using testing::kPixelTolerance;

// Pixels of `colors`, bottom row first, as a point-sampled texture.
std::shared_ptr<Texture> Sheet(int width, int height, const std::vector<Color>& colors) {
  std::vector<uint8_t> rgba;
  for (const Color& c : colors)
    for (float v : {c.r, c.g, c.b, c.a}) rgba.push_back(static_cast<uint8_t>(v * 255));
  auto t = Texture::FromPixels(width, height, std::move(rgba));
  t->filterMode = FilterMode::Point;
  return t;
}

// A 4x2 sheet whose left half is red; the sprite is the right half: green,
// yellow along the bottom, blue, white along the top.
std::shared_ptr<Sprite> QuadrantSprite(float pixelsPerUnit) {
  const Color r = Color::red;
  auto sheet = Sheet(4, 2, {r, r, Color::green, Color::yellow, r, r, Color::blue, Color::white});
  return Sprite::Create(sheet, Rect{2, 0, 2, 2}, {0.5f, 0.5f}, pixelsPerUnit);
}

// The frame fixture with the interface drawing an overlay canvas of one
// canvas unit to a pixel, centred on the 64x64 frame.
class SpritePixels : public testing::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    h_.engine().AddSystem(&input_);
    h_.engine().AddSystem(&ui_);
    canvas_ = UiFactory::CreateCanvas(h_.scene(), "Canvas");
    auto* scaler = canvas_->GetComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 1;
  }
  void TearDown() override {
    h_.engine().RemoveSystem(&ui_);
    h_.engine().RemoveSystem(&input_);
    RenderFixture::TearDown();
  }
  Image* AddImage(Vec2 size, std::shared_ptr<Sprite> sprite) {
    Image* image = UiFactory::CreateImage(h_.scene(), "Image", canvas_->transform(), {0, 0}, size);
    image->sprite = std::move(sprite);
    return image;
  }
  void ExpectQuadrants(const char* what, int x0, int y0, int x1, int y1) {
    SCOPED_TRACE(what);
    EXPECT_PRED_FORMAT3(ColorNear, Pixel(x0, y0), Color::green, kPixelTolerance);
    EXPECT_PRED_FORMAT3(ColorNear, Pixel(x1, y0), Color::yellow, kPixelTolerance);
    EXPECT_PRED_FORMAT3(ColorNear, Pixel(x0, y1), Color::blue, kPixelTolerance);
    EXPECT_PRED_FORMAT3(ColorNear, Pixel(x1, y1), Color::white, kPixelTolerance);
  }

  Input input_;
  UiSystem ui_{h_.engine(), input_};
  Canvas* canvas_ = nullptr;
};

TEST_F(SpritePixels, ASpriteRendererDrawsOnlyItsRectOfTheSheet) {
  // One texture pixel to a unit: the 2x2 sprite fills the 2-unit-high view.
  SceneObject* o = h_.Create("Coin");
  auto* r = o->AddComponent<SpriteRenderer>();
  r->sprite = QuadrantSprite(1);
  Draw();
  ExpectQuadrants("the sprite's own pixels", 4, 4, 60, 60);
  // flipX mirrors within the rect: the sheet's red half never comes in.
  r->flipX = true;
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(4, 4), Color::yellow, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(60, 60), Color::blue, kPixelTolerance);
}

TEST_F(SpritePixels, SimpleAndFilledImagesDrawTheSpritesRect) {
  // 4 canvas units to a sprite pixel: the 2x2 sprite is 8x8 at native size;
  // the image stretches it over 40x40 (pixels 12..52).
  Image* image = AddImage({40, 40}, QuadrantSprite(25));
  Draw();
  ExpectQuadrants("simple", 13, 13, 51, 51);

  image->type = Image::Type::Filled;
  image->fillMethod = Image::FillMethod::Horizontal;
  image->fillAmount = 0.5f;
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(13, 13), Color::green, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(13, 51), Color::blue, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(51, 13), Color::black, kPixelTolerance) << "the unfilled half";
}

TEST_F(SpritePixels, ASlicedImageKeepsItsCornersAtTheirSizeAndStretchesTheRest) {
  // An 8x6 sheet: two red columns, then a 6x6 sprite with a 2-pixel border of
  // coloured corners (blue, yellow along the bottom, cyan, white along the
  // top) around green.
  std::vector<Color> px;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int sx = x - 2;
      const bool left = sx >= 0 && sx < 2, right = sx >= 4, bottom = y < 2, top = y >= 4;
      Color c = Color::green;
      if (x < 2) c = Color::red;
      else if (left && bottom) c = Color::blue;
      else if (right && bottom) c = Color::yellow;
      else if (left && top) c = Color::cyan;
      else if (right && top) c = Color::white;
      px.push_back(c);
    }
  }
  auto sprite = Sprite::Create(Sheet(8, 6, px), Rect{2, 0, 6, 6}, {0.5f, 0.5f}, 25);
  sprite->border = {2, 2, 2, 2};  // 8 canvas units each at 25 pixels per unit
  Image* image = AddImage({56, 40}, sprite);  // pixels 4..60 by 12..52
  image->type = Image::Type::Sliced;
  Draw();

  struct Probe {
    int x, y;
    Color expected;
    const char* where;
  };
  for (const Probe& p : std::vector<Probe>{
           {4, 12, Color::blue, "bottom-left corner, outer pixel"},
           {11, 19, Color::blue, "bottom-left corner, inner pixel: 8 pixels, not stretched"},
           {12, 12, Color::green, "just past the corner: the bottom edge"},
           {4, 20, Color::green, "just above the corner: the left edge"},
           {52, 12, Color::yellow, "bottom-right corner starts 8 pixels from the right"},
           {59, 19, Color::yellow, "bottom-right corner, inner pixel"},
           {4, 51, Color::cyan, "top-left corner"},
           {11, 44, Color::cyan, "top-left corner, inner pixel"},
           {59, 51, Color::white, "top-right corner"},
           {32, 32, Color::green, "the stretched centre"},
           {3, 32, Color::black, "outside the image"},
       }) {
    EXPECT_PRED_FORMAT3(ColorNear, Pixel(p.x, p.y), p.expected, kPixelTolerance) << p.where;
  }

  // Without its centre only the frame is drawn.
  image->fillCenter = false;
  Draw();
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 32), Color::black, kPixelTolerance);
  EXPECT_PRED_FORMAT3(ColorNear, Pixel(32, 13), Color::green, kPixelTolerance);
}

}  // namespace
}  // namespace kp
