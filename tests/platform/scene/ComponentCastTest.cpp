/*
 * Checks that asking for components by interface gives a correctly adjusted pointer for each
 * concrete class, on a first query and on a repeated one. The fixture fills a scene with objects
 * whose classes place the same interface at different offsets, then compares lookups on the scene
 * and on the objects with plain dynamic_cast. A second test spreads one interface over forty
 * classes at once.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/testing/Harness.h"

namespace kp {
namespace {

// Interfaces at different offsets in different classes: a cast remembered for
// one class must not be reused for another.
struct IMarked {
  virtual ~IMarked() = default;
  virtual int mark() const = 0;
};
struct IPadded {
  virtual ~IPadded() = default;
  double padding[3] = {};
};

class MarkedFirst : public Component, public IMarked {
 public:
  int value = 0;
  int mark() const override { return value; }
};
class MarkedAfterPadding : public Component, public IPadded, public IMarked {
 public:
  int value = 0;
  int mark() const override { return value; }
};
class MarkedDerived : public MarkedAfterPadding {
 public:
  double more = 0;
};
class Unmarked : public Component {};
// Many classes, each with the interface at its own offset.
template <int N>
struct Padding {
  // Each step of N adds one double, which moves the interface that follows; the + 1 keeps the
  // array legal for N = 0.
  double bytes[N + 1] = {};
};
template <int N>
class Numbered : public Component, public Padding<N>, public IMarked {
 public:
  int mark() const override { return 100 + N; }
};

class ComponentCastTest : public ::testing::Test {
 protected:
  // Objects in creation order, each with one component of a mixed sequence of classes.
  void SetUp() override {
    for (int i = 0; i < 12; ++i) {
      SceneObject* o = h.Create("object");
      objects.push_back(o);
      switch (i % 4) {
        case 0: o->AddComponent<MarkedFirst>()->value = i; break;
        case 1: o->AddComponent<Unmarked>(); break;
        case 2: o->AddComponent<MarkedAfterPadding>()->value = i; break;
        case 3: o->AddComponent<MarkedDerived>()->value = i; break;
      }
    }
  }
  Harness h;
  std::vector<SceneObject*> objects;
};

TEST_F(ComponentCastTest, SceneQueriesFindEveryImplementationAtItsOwnAddress) {
  // Twice: the second pass runs on remembered casts.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int> marks;
    for (IMarked* m : h.scene().FindObjectsOfType<IMarked>()) marks.push_back(m->mark());
    // Indices 1, 5 and 9 hold Unmarked and so are missing; the rest come in creation order.
    EXPECT_EQ(marks, (std::vector<int>{0, 2, 3, 4, 6, 7, 8, 10, 11})) << "pass " << pass;

    for (size_t i = 0; i < objects.size(); ++i) {
      Component* c = objects[i]->components().back().get();
      // This is null for Unmarked, so the lookup has to remember a failed cast as faithfully as a
      // successful one.
      IMarked* expected = dynamic_cast<IMarked*>(c);
      EXPECT_EQ(objects[i]->GetComponent<IMarked>(), expected) << "object " << i;
      EXPECT_EQ(objects[i]->GetComponent<MarkedAfterPadding>(), dynamic_cast<MarkedAfterPadding*>(c)) << "object " << i;
      EXPECT_EQ(objects[i]->GetComponentInParent<IPadded>(), dynamic_cast<IPadded*>(c)) << "object " << i;
    }
  }
  // The first MarkedDerived is made at i = 3.
  EXPECT_EQ(h.scene().FindObjectOfType<MarkedDerived>()->mark(), 3);
}

TEST(ComponentCast, KeepsEveryClassApartWhenManyClassesAreAsked) {
  Harness h;
  std::vector<int> expected;
  // Comma folds run left to right, so creation order and expected agree: 100, 101, up to 139.
  [&]<int... N>(std::integer_sequence<int, N...>) {
    (h.Create("numbered")->AddComponent<Numbered<N>>(), ...);
    (expected.push_back(100 + N), ...);
  }(std::make_integer_sequence<int, 40>{});
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<int> marks;
    for (IMarked* m : h.scene().FindObjectsOfType<IMarked>()) marks.push_back(m->mark());
    EXPECT_EQ(marks, expected) << "pass " << pass;
  }
}

}  // namespace
}  // namespace kp
