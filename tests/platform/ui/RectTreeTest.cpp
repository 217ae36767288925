#include <gtest/gtest.h>

#include "UiTestFixture.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"

namespace kp {
namespace {

// The canvas's update places every rectangle from its parent's size, walking
// down the tree; the tree may have changed since the last walk.
class RectTree : public UiTest {
 protected:
  // A child pinned to its parent's right edge, half way up.
  RectTransform* RightEdgeChild(const std::string& name, RectTransform* parent) {
    RectTransform* r = UiFactory::CreateRect(scene(), name, parent->transform(), {0, 0}, {10, 10});
    r->SetAnchors({1, 0.5f}, {1, 0.5f});
    return r;
  }
  static float X(const RectTransform* r) { return r->transform()->localPosition().x; }
};

TEST_F(RectTree, ChildrenFollowTheirParentsSizeAfterTheTreeChanged) {
  RectTransform* left = UiFactory::CreateRect(scene(), "Left", root(), {0, 0}, {200, 100});
  RectTransform* right = UiFactory::CreateRect(scene(), "Right", root(), {0, 0}, {50, 100});
  RectTransform* a = RightEdgeChild("A", left);
  RectTransform* b = RightEdgeChild("B", left);
  // A grandchild pinned to its parent's right edge: its place needs A's size.
  RectTransform* grand = RightEdgeChild("Grand", a);
  a->SetAnchors({0, 0}, {1, 1});  // A stretches over Left
  a->SetSizeDelta({0, 0});
  canvas->UpdateCanvas();
  EXPECT_FLOAT_EQ(X(b), 100);
  EXPECT_FLOAT_EQ(X(grand), 100);

  struct Step {
    const char* change;
    void (*apply)(RectTransform* left, RectTransform* right, RectTransform* a, RectTransform* b);
    float a, b, grand;  // local x after the canvas's update
  };
  const Step steps[] = {
      {"siblings swapped, parent widened",
       [](RectTransform* left, RectTransform*, RectTransform*, RectTransform* b) {
         b->transform()->SetAsFirstSibling();
         left->SetSizeDelta({400, 100});
       },
       0, 200, 200},
      {"A moved to the narrow parent",
       [](RectTransform*, RectTransform* right, RectTransform* a, RectTransform*) {
         a->transform()->SetParent(right->transform(), false);
         a->SetAnchors({0, 0}, {1, 1});
       },
       0, 200, 25},
      {"narrow parent widened",
       [](RectTransform*, RectTransform* right, RectTransform*, RectTransform*) { right->SetSizeDelta({80, 100}); },
       0, 200, 40},
  };
  for (const Step& s : steps) {
    s.apply(left, right, a, b);
    canvas->UpdateCanvas();
    EXPECT_FLOAT_EQ(X(a), s.a) << s.change;
    EXPECT_FLOAT_EQ(X(b), s.b) << s.change;
    EXPECT_FLOAT_EQ(X(grand), s.grand) << s.change;
  }

  // A child's rectangle replaced by a new one is the one placed from then on.
  SceneObject* bObject = b->gameObject();
  scene().Destroy(b);
  harness.Step();
  RectTransform* replaced = bObject->AddComponent<RectTransform>();
  replaced->SetAnchors({1, 0.5f}, {1, 0.5f});
  left->SetSizeDelta({300, 100});
  EXPECT_FLOAT_EQ(X(replaced), 150);
  canvas->UpdateCanvas();
  EXPECT_FLOAT_EQ(X(replaced), 150);
}

// Each frame the canvas leaves alone what stayed inactive since it was last
// placed; shown again, or moved to another parent, it is placed again.
TEST_F(RectTree, AnInactivePartIsPlacedWhenShownOrMoved) {
  RectTransform* panel = UiFactory::CreateRect(scene(), "Panel", root(), {0, 0}, {200, 100});
  RectTransform* narrow = UiFactory::CreateRect(scene(), "Narrow", root(), {0, 0}, {60, 100});
  RectTransform* pinned = RightEdgeChild("Pinned", panel);
  panel->gameObject()->SetActive(false);
  canvas->UpdateCanvas();
  EXPECT_FLOAT_EQ(X(pinned), 100) << "placed once though inactive";

  // Moved into the hidden panel: placed there by the time the panel shows.
  RectTransform* loose = RightEdgeChild("Loose", narrow);
  canvas->UpdateCanvas();
  loose->transform()->SetParent(panel->transform(), false);
  canvas->UpdateCanvas();
  panel->gameObject()->SetActive(true);
  canvas->UpdateCanvas();
  EXPECT_FLOAT_EQ(X(loose), 100);

  // Hidden again, then moved with its children to the narrow parent's right edge.
  panel->gameObject()->SetActive(false);
  canvas->UpdateCanvas();
  panel->SetAnchors({1, 0.5f}, {1, 0.5f});
  panel->transform()->SetParent(narrow->transform(), false);
  canvas->UpdateCanvas();
  EXPECT_FLOAT_EQ(X(panel), 30);
  EXPECT_FLOAT_EQ(X(loose), 100);

  // A resize reaches hidden children at once, as every setter does.
  panel->SetSizeDelta({300, 100});
  EXPECT_FLOAT_EQ(X(pinned), 150);
  panel->gameObject()->SetActive(true);
  canvas->UpdateCanvas();
  EXPECT_FLOAT_EQ(X(pinned), 150);
  EXPECT_FLOAT_EQ(X(loose), 150);
}

}  // namespace
}  // namespace kp
