/*
 * Builds small panels of fixed-size rectangles, attaches layout components and compares where the
 * children end up, written as text measured from the parent's bottom-left corner. Most tests force
 * a rebuild of the panel and read the result at once; the later ones leave the work to the canvas
 * and only step frames. Panel fills the fixture's list of children and Places reads it back in
 * that order, so expected strings follow creation order and not position on screen. Since y grows
 * upwards, a top row has the largest y.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "UiTestFixture.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Font.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace kp {
namespace {

// A child's rectangle in its parent's space, as "x,y wxh" of its bottom-left corner.
std::string Place(const RectTransform* child) {
  // The local position is that of the pivot, and rect().x and rect().y lead from the pivot to the
  // bottom-left corner. A centred 50 x 40 child in a 400 x 300 panel gives 0 - 25 + 200 = 175 and
  // 0 - 20 + 150 = 130. The child must have a parent rectangle, as it is used without a null
  // check.
  const Vec3 p = child->transform()->localPosition();
  const Rect r = child->rect();
  const RectTransform* parent = child->parentRect();
  const Rect pr = parent->rect();
  // From the parent's bottom-left corner.
  const float x = p.x + r.x - pr.x;
  const float y = p.y + r.y - pr.y;
  // Rounds to whole units, so float error in a layout does not break the string comparison.
  auto i = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
  return i(x) + "," + i(y) + " " + i(r.width) + "x" + i(r.height);
}

class LayoutTest : public UiTest {
 protected:
  // A 400 x 300 panel with `n` children of 50 x 40.
  RectTransform* Panel(int n) {
    RectTransform* panel = UiFactory::CreateRect(scene(), "Panel", root(), {0, 0}, {400, 300});
    // The children are appended to the fixture's list, so a second call in the same test would
    // shift the indexes that Places and children[i] rely on.
    for (int i = 0; i < n; ++i)
      children.push_back(UiFactory::CreateRect(scene(), "Child" + std::to_string(i), panel->transform(), {0, 0}, {50, 40}));
    return panel;
  }
  std::vector<std::string> Places() const {
    std::vector<std::string> out;
    for (const RectTransform* c : children) out.push_back(Place(c));
    return out;
  }
  std::vector<RectTransform*> children;
};

TEST_F(LayoutTest, HorizontalGroupPlacesChildrenLeftToRightWithPaddingAndSpacing) {
  RectTransform* panel = Panel(3);
  auto* row = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->padding = {10, 20, 5, 15};  // left, right, top, bottom
  row->spacing = 6;
  row->childControlWidth = false;
  row->childControlHeight = false;
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = false;
  row->childAlignment = TextAnchor::UpperLeft;
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // Top edge 300 - 5 - 40 = 255.
  EXPECT_EQ(Places(), (std::vector<std::string>{"10,255 50x40", "66,255 50x40", "122,255 50x40"}));

  // Across, the first child starts at 10 + (370 - 162) / 2 = 114, and each next one is 50 + 6
  // further on.
  row->childAlignment = TextAnchor::MiddleCenter;
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // Content 162 wide in the 370 inside the padding; 250 tall inside vertically.
  EXPECT_EQ(Places(), (std::vector<std::string>{"114,135 50x40", "170,135 50x40", "226,135 50x40"}));
}

TEST_F(LayoutTest, HorizontalGroupControllingSizeSharesTheWidthByFlexibleWeights) {
  RectTransform* panel = Panel(3);
  auto* row = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 10;
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = true;
  auto* fixed = children[0]->gameObject()->AddComponent<LayoutElement>();
  // The panel is wide enough for this child to get its full preferred width; with no flexible
  // weight it takes no share of what is left over.
  fixed->preferredWidthValue = 80;
  children[1]->gameObject()->AddComponent<LayoutElement>()->flexibleWidthValue = 1;
  // With weights 1 and 3 the children get 75 and 225. The row then adds up exactly: 80 + 10 + 75 +
  // 10 + 225 = 400.
  children[2]->gameObject()->AddComponent<LayoutElement>()->flexibleWidthValue = 3;
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  // 400 - 80 - 20 of spacing = 300 shared 1:3; heights fill the panel.
  EXPECT_EQ(Places(), (std::vector<std::string>{"0,0 80x300", "90,0 75x300", "175,0 225x300"}));
}

TEST_F(LayoutTest, VerticalGroupStacksChildrenFromTheTopAndSkipsIgnoredOnes) {
  RectTransform* panel = Panel(3);
  auto* column = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->spacing = 10;
  column->childControlWidth = true;
  column->childControlHeight = false;
  column->childForceExpandWidth = true;
  column->childForceExpandHeight = false;
  // An ignored child gives up its spacing as well as its height: the third child lands at 300 - 40
  // - 10 - 40 = 210, where counting the second would have put it at 160.
  children[1]->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  EXPECT_EQ(Place(children[0]), "0,260 400x40");
  EXPECT_EQ(Place(children[2]), "0,210 400x40");
  EXPECT_EQ(Place(children[1]), "175,130 50x40");  // untouched, centred as created

  children[0]->gameObject()->SetActive(false);  // inactive children take no room
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  EXPECT_EQ(Place(children[2]), "0,260 400x40");
}

// One grid setup and the places expected for its five children, in creation order. The count
// matters only for the fixed constraints; the flexible case passes 0.
struct GridCase {
  const char* name;
  GridLayoutGroup::Corner corner;
  GridLayoutGroup::Axis axis;
  GridLayoutGroup::Constraint constraint;
  int count;
  std::vector<std::string> places;
};

// Takes Panel and Places from LayoutTest and adds the parameter, so each case runs with a fresh
// scene and an empty list of children.
class GridTest : public LayoutTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, GridFillsCellsFromItsStartCorner) {
  const GridCase& c = GetParam();
  RectTransform* panel = Panel(5);
  auto* grid = panel->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 20};
  grid->startCorner = c.corner;
  grid->startAxis = c.axis;
  grid->constraint = c.constraint;
  grid->constraintCount = c.count;
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  EXPECT_EQ(Places(), c.places);
}

using Corner = GridLayoutGroup::Corner;
using GAxis = GridLayoutGroup::Axis;
using Constraint = GridLayoutGroup::Constraint;
// Columns are 110 apart and rows 70 apart, so rows sit at y 250, 180 and 110. A fourth flexible
// column would need 430. In the last case the 320 x 120 block of cells stays at the panel's top
// left; the start corner only picks the first cell, at 220,180, and filling goes up, then left.
// The lambda supplies the test names, which gtest requires to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridTest,
    ::testing::Values(
        // 400 wide fits 3 columns of 100 + 10.
        GridCase{"FlexibleRows", Corner::UpperLeft, GAxis::Horizontal, Constraint::Flexible, 0,
                 {"0,250 100x50", "110,250 100x50", "220,250 100x50", "0,180 100x50", "110,180 100x50"}},
        GridCase{"TwoColumns", Corner::UpperLeft, GAxis::Horizontal, Constraint::FixedColumnCount, 2,
                 {"0,250 100x50", "110,250 100x50", "0,180 100x50", "110,180 100x50", "0,110 100x50"}},
        GridCase{"LowerRightTwoRowsByColumn", Corner::LowerRight, GAxis::Vertical, Constraint::FixedRowCount, 2,
                 {"220,180 100x50", "220,250 100x50", "110,180 100x50", "110,250 100x50", "0,180 100x50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, FitterSizesAGroupToItsChildrenAndTheParentGroupPlacesIt) {
  RectTransform* outer = UiFactory::CreateRect(scene(), "Outer", root(), {0, 0}, {600, 600});
  auto* column = outer->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->childControlHeight = false;
  column->childControlWidth = false;
  column->childForceExpandHeight = false;
  column->childForceExpandWidth = false;
  // Starts at 10 x 10 on purpose: the column can place the next child correctly only if the fitter
  // has resized this strip earlier in the same rebuild.
  RectTransform* strip = UiFactory::CreateRect(scene(), "Strip", outer->transform(), {0, 0}, {10, 10});
  auto* row = strip->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 5;
  row->childControlWidth = false;
  row->childControlHeight = false;
  auto* fitter = strip->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 4; ++i) UiFactory::CreateRect(scene(), "Tab", strip->transform(), {0, 0}, {30, 20});
  RectTransform* below = UiFactory::CreateRect(scene(), "Below", outer->transform(), {0, 0}, {50, 50});

  LayoutRebuilder::ForceRebuildLayoutImmediate(outer);
  EXPECT_EQ(Place(strip), "0,580 135x20");  // 4 x 30 + 3 x 5
  // 600 - 20 - 50 = 530; with the strip's old height of 10 it would have been 540.
  EXPECT_EQ(Place(below), "0,530 50x50");
}

TEST_F(LayoutTest, TheCanvasLaysOutEveryFrameWithoutBeingAsked) {
  RectTransform* panel = Panel(2);
  auto* row = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->childControlWidth = false;
  row->childControlHeight = false;
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = false;
  harness.Step();
  EXPECT_EQ(Places(), (std::vector<std::string>{"0,260 50x40", "50,260 50x40"}));
  // The newcomer is created at the panel's centre, so finding it at x 100 shows that the next
  // frame laid the row out again.
  children.push_back(UiFactory::CreateRect(scene(), "Late", panel->transform(), {0, 0}, {50, 40}));
  harness.Step();
  EXPECT_EQ(Place(children.back()), "100,260 50x40");
}

// The canvas remembers which components of an object lay out; what is added,
// disabled or replaced on an object it has already seen counts from the next frame.
TEST_F(LayoutTest, TheCanvasFollowsControllersChangingOnAnObjectItHasSeen) {
  RectTransform* panel = Panel(2);
  // This frame lets the canvas see the panel while it has no layout component, which is the state
  // the first change below starts from.
  harness.Step();
  // Takes the base class shared by rows and columns, so both are set up alike, and returns its
  // argument so that adding and configuring fit in one expression.
  auto keepSizes = [](HorizontalOrVerticalLayoutGroup* g) {
    g->childControlWidth = g->childControlHeight = false;
    g->childForceExpandWidth = g->childForceExpandHeight = false;
    return g;
  };
  HorizontalOrVerticalLayoutGroup* row = nullptr;
  struct Step {
    const char* change;
    std::function<void()> apply;
    std::vector<std::string> places;
  };
  // The changes build on each other and must run in this order: the first one sets row, which the
  // other two use. With the row disabled, the late child stays at the centre where it was created
  // and the first two keep their last places. The column then stacks all three, 40 apart.
  const Step steps[] = {
      {"a row added", [&] { row = keepSizes(panel->gameObject()->AddComponent<HorizontalLayoutGroup>()); },
       {"0,260 50x40", "50,260 50x40"}},
      {"the row disabled, then a child added",
       [&] {
         row->SetEnabled(false);
         children.push_back(UiFactory::CreateRect(scene(), "Late", panel->transform(), {0, 0}, {50, 40}));
       },
       {"0,260 50x40", "50,260 50x40", "175,130 50x40"}},
      {"the row destroyed and a column added",
       [&] {
         scene().Destroy(row);
         keepSizes(panel->gameObject()->AddComponent<VerticalLayoutGroup>());
       },
       {"0,260 50x40", "0,220 50x40", "0,180 50x40"}},
  };
  for (const Step& step : steps) {
    step.apply();
    harness.Step(2);
    EXPECT_EQ(Places(), step.places) << step.change;
  }
}

TEST_F(LayoutTest, AWrappedTextReportsTheHeightOfItsLines) {
  RectTransform* panel = UiFactory::CreateRect(scene(), "Panel", root(), {0, 0}, {300, 600});
  auto* column = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
  column->childForceExpandHeight = false;
  // Both labels start at 10 x 10, so the width of 300 and the heights checked below come from the
  // layout.
  Text* one = UiFactory::CreateText(scene(), "One", panel->transform(), {0, 0}, {10, 10}, "short", 20);
  Text* many = UiFactory::CreateText(scene(), "Many", panel->transform(), {0, 0}, {10, 10},
                                     "a label long enough to need a few lines at this width, with more words after "
                                     "the first ones so that it wraps onto a third line and even further", 20);
  LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
  const float oneHeight = one->rectTransform()->rect().height;
  const float manyHeight = many->rectTransform()->rect().height;
  EXPECT_EQ(one->rectTransform()->rect().width, 300);
  EXPECT_GT(oneHeight, 20);
  EXPECT_LT(oneHeight, 30);
  EXPECT_GT(manyHeight, oneHeight * 2.5f);  // at least three lines at 300 wide
  const Font& font = many->activeFont();
  const size_t lines = many->Layout().size();
  EXPECT_GE(lines, 3u);
  // Line height separates one line from the next, so n lines count it n - 1 times; one
  // ascent-to-descent extent covers the rest. For a single line only that extent remains.
  EXPECT_FLOAT_EQ(manyHeight, static_cast<float>(lines - 1) * font.lineHeight() * 20 + (font.ascent() - font.descent()) * 20);
}

}  // namespace
}  // namespace kp
