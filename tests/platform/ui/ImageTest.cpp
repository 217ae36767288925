/*
 * The quads an Image produces are checked for position, texture coordinates and count in its
 * simple, filled and sliced forms. The tests call Populate directly and read the quads in the
 * image's own space, so nothing has to be drawn. The fixture gives a 100 x 100 image a sprite cut
 * from the right half of a texture, which makes wrong texture coordinates stand out. Radial fills
 * are judged by area and centre of mass, not by exact corners.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiTestFixture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace kp {
namespace {

// The absolute value makes the result independent of the order in which corners run, and z is
// ignored. A repeated last corner gives the second triangle no area.
float Area(const UiQuad& q) {
  // Two triangles 0-1-2 and 0-2-3 (a triangle repeats its last corner).
  auto tri = [](Vec3 a, Vec3 b, Vec3 c) { return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f; };
  return tri(q.corners[0], q.corners[1], q.corners[2]) + tri(q.corners[0], q.corners[2], q.corners[3]);
}

Vec2 Centroid(const std::vector<UiQuad>& quads) {
  Vec2 sum;
  float total = 0;
  for (const UiQuad& q : quads) {
    const float a = Area(q);
    Vec2 c;
    // The mean of the four corners stands for the quad's centre. A triangle counts its repeated
    // corner twice, so the result tells which side the shape lies on, not its exact centre.
    for (const Vec3& p : q.corners) c += Vec2{p.x, p.y} * 0.25f;
    sum += c * a;
    total += a;
  }
  // No quads, or quads without area, give the zero vector instead of a division by zero.
  return total > 0 ? sum / total : Vec2{};
}

class ImageTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    texture = std::make_shared<Texture>(64, 32, Color::white);
    // The sprite is the right half of the texture.
    sprite = Sprite::Create(texture, Rect{32, 0, 32, 32});
    image = UiFactory::CreateImage(scene(), "Image", root(), {0, 0}, {100, 100});
    image->sprite = sprite;
  }
  std::vector<UiQuad> Quads() {
    std::vector<UiQuad> out;
    image->Populate(out, {});
    return out;
  }
  std::shared_ptr<Texture> texture;
  std::shared_ptr<Sprite> sprite;
  Image* image = nullptr;
};

TEST_F(ImageTest, ASimpleImageMapsItsSpriteOverItsRect) {
  const auto quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].texture, texture.get());
  EXPECT_EQ(quads[0].corners[0], (Vec3{-50, -50, 0}));
  EXPECT_EQ(quads[0].corners[2], (Vec3{50, 50, 0}));
  // The sprite starts at pixel 32 of 64, so u runs from 0.5 to 1.
  EXPECT_EQ(quads[0].uv[0], (Vec2{0.5f, 0}));
  EXPECT_EQ(quads[0].uv[2], (Vec2{1, 1}));
  EXPECT_FLOAT_EQ(image->preferredWidth(), 32);
}

TEST_F(ImageTest, HorizontalAndVerticalFillShowThePartFromTheirOrigin) {
  struct Case {
    Image::FillMethod method;
    int origin;
    Rect shown;  // in the image's own space
    Vec2 uvMin;
  };
  image->type = Image::Type::Filled;
  image->fillAmount = 0.25f;
  // The texture coordinates are cut along with the rect, so the sprite isn't squeezed. Filling a
  // quarter from the right starts at x 50 - 25 = 25, and u starts at 0.5 + 0.75 * 0.5 = 0.875.
  for (const Case& c : std::vector<Case>{
           {Image::FillMethod::Horizontal, Image::Left, {-50, -50, 25, 100}, {0.5f, 0}},
           {Image::FillMethod::Horizontal, Image::Right, {25, -50, 25, 100}, {0.875f, 0}},
           {Image::FillMethod::Vertical, Image::Bottom, {-50, -50, 100, 25}, {0.5f, 0}},
           {Image::FillMethod::Vertical, Image::Top, {-50, 25, 100, 25}, {0.5f, 0.75f}},
       }) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].corners[0], (Vec3{c.shown.xMin(), c.shown.yMin(), 0}));
    EXPECT_EQ(quads[0].corners[2], (Vec3{c.shown.xMax(), c.shown.yMax(), 0}));
    EXPECT_NEAR(quads[0].uv[0].x, c.uvMin.x, 1e-6f);
    EXPECT_NEAR(quads[0].uv[0].y, c.uvMin.y, 1e-6f);
  }
  image->fillAmount = 0;
  EXPECT_TRUE(Quads().empty());
}

TEST_F(ImageTest, RadialFillCoversItsShareOfTheRectOnTheRightSide) {
  image->type = Image::Type::Filled;
  image->fillMethod = Image::FillMethod::Radial360;
  image->fillOrigin = Image::Bottom360;
  for (float amount : {0.125f, 0.25f, 0.5f, 0.6f, 0.875f, 1.0f}) {
    image->fillAmount = amount;
    float area = 0;
    for (const UiQuad& q : Quads()) area += Area(q);
    // On a square the swept share of the area equals the share of the angle
    // at every eighth; between them it is close.
    EXPECT_NEAR(area / 10000, amount, amount == 0.6f ? 0.03f : 1e-4f) << amount;
  }
  // Clockwise from the bottom goes up the left side first.
  image->fillAmount = 0.25f;
  // A quarter covers the lower left quadrant, whose centre is at (-25, -25).
  EXPECT_LT(Centroid(Quads()).x, -10);
  EXPECT_LT(Centroid(Quads()).y, -10);
  image->fillClockwise = false;
  EXPECT_GT(Centroid(Quads()).x, 10);
  image->fillOrigin = Image::Top360;
  EXPECT_GT(Centroid(Quads()).y, 10);
}

TEST_F(ImageTest, SlicedKeepsTheBordersAtTheirSize) {
  sprite->border = {8, 8, 8, 8};
  image->type = Image::Type::Sliced;
  auto quads = Quads();
  ASSERT_EQ(quads.size(), 9u);
  EXPECT_EQ(quads[0].corners[0], (Vec3{-50, -50, 0}));
  EXPECT_EQ(quads[0].corners[2], (Vec3{-42, -42, 0}));
  // The inner edge of the border is 8 pixels into the sprite: u = 0.5 + 8 / 64 = 0.625 and v = 8 /
  // 32 = 0.25.
  EXPECT_NEAR(quads[0].uv[2].x, 0.5f + 8.0f / 64, 1e-6f);
  EXPECT_NEAR(quads[0].uv[2].y, 8.0f / 32, 1e-6f);
  image->fillCenter = false;
  EXPECT_EQ(Quads().size(), 8u);
  // Borders wider than the rect shrink to fit it.
  image->rectTransform()->SetSizeDelta({8, 100});
  quads = Quads();
  // Two borders of 8 need 16 units but the rect is 8 wide, so each is halved to 4.
  EXPECT_FLOAT_EQ(quads[0].corners[2].x - quads[0].corners[0].x, 4);
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteAroundThePivot) {
  image->sprite = Sprite::Create(texture, Rect{0, 0, 64, 32});  // 2:1
  image->preserveAspect = true;
  auto quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  // A 2:1 sprite in a 100 x 100 rect keeps the full width and gets a height of 50, from -25 to 25.
  EXPECT_EQ(quads[0].corners[0], (Vec3{-50, -25, 0}));
  EXPECT_EQ(quads[0].corners[2], (Vec3{50, 25, 0}));
  image->rectTransform()->SetPivot({0.5f, 0});
  quads = Quads();
  // With the pivot on the bottom edge, the spare height is all left above the sprite, which now
  // starts at y 0.
  EXPECT_EQ(quads[0].corners[0], (Vec3{-50, 0, 0}));
}

TEST_F(ImageTest, WithoutASpriteItDrawsItsColour) {
  image->sprite.reset();
  image->color = Color::blue;
  const auto quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  // A null texture marks a plain quad, and the image's colour is carried by the quad itself.
  EXPECT_EQ(quads[0].texture, nullptr);
  EXPECT_EQ(quads[0].color, Color::blue);
}

}  // namespace
}  // namespace kp
