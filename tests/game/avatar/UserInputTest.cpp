/*
 * Feeds scripted presses, moves and releases through the input and UI systems into UserInput and
 * checks which events come out. The fixture records each aimed tap, and tests subscribe to the
 * other events themselves. A script is queued first and then played frame by frame, so nothing is
 * reported until the engine steps. Several tests queue a second gesture after the first to show
 * what state a release leaves behind.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "avatar/UserInput.h"
#include "game/avatar/PlayerTestSupport.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"

namespace kp {
namespace {

constexpr Vec2 kCenter{360, 640};  // of the 720 x 1280 headless screen
constexpr int kTargetLayer = 18;

// The arguments of one onTapPosition call; the collider is null when the release hit nothing.
struct TapRecord {
  Vec3 point;
  bool isHold;
  Collider* collider;
};

// A camera at the origin looking along +z, the input and UI systems fed by a
// script, and a running attempt.
class UserInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.engine().AddSystem(&input);
    h.engine().AddSystem(&ui);
    input.SetSource(&script);
    camera = h.Create("Main Camera")->AddComponent<Camera>();
    // Set before UserInput exists, so the camera is there whenever the component first looks for
    // it.
    game.uiManager->mainCamera = camera;
    userInput = h.Create("UserInput")->AddComponent<UserInput>();
    userInput->onTapPosition.Add([this](Vec3 p, bool hold, Collider* c) { taps.push_back({p, hold, c}); });
  }
  // The systems and the script are members destroyed before the harness, so they are detached
  // here; otherwise the engine would be left pointing at dead objects.
  void TearDown() override {
    input.SetSource(nullptr);
    h.engine().RemoveSystem(&ui);
    h.engine().RemoveSystem(&input);
  }

  // Plays the whole script.
  void Play() {
    while (!script.done()) h.Step();
    // One frame beyond the script lets the effects of its last event show before the test checks
    // them.
    h.Step();
  }
  BoxCollider* TargetAt(Vec3 position, int layer = kTargetLayer) {
    SceneObject* object = h.Create("target");
    object->SetLayer(layer);
    object->transform()->SetPosition(position);
    // Twice the unit box: a target centred at z = 10 spans 9 to 11.
    object->transform()->SetLocalScale({2, 2, 2});
    return object->AddComponent<BoxCollider>();
  }

  // The members below are built from the ones above, so their order must be kept.
  Harness h;
  PhysicsWorld world{h.engine()};
  test::BareGame game{h};
  Input input;
  UiSystem ui{h.engine(), input};
  ScriptedInput script;
  Camera* camera = nullptr;
  UserInput* userInput = nullptr;
  std::vector<TapRecord> taps;
};

TEST_F(UserInputTest, AReleaseOnAButtonClicksItAndAimsNothing) {
  Canvas* canvas = UiFactory::CreateCanvas(h.scene(), "Canvas");
  Button* button = UiFactory::CreateButton(h.scene(), "Pause", canvas->transform(), {0, 0}, {300, 120}, "II");
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });
  // The tap falls inside the button, which is centred on the canvas and 300 x 120 in size.
  script.Tap(kCenter, 10);
  Play();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(taps.empty());
  EXPECT_GT(userInput->timer, 0);  // the press still counted; only a world release clears it

  script.Tap({360, 100});  // below the button
  Play();
  EXPECT_EQ(taps.size(), 1u);
  EXPECT_EQ(userInput->timer, 0);
}

TEST_F(UserInputTest, AReleaseOnTheSkyAimsFarAlongTheRayAsAHold) {
  script.Tap({500, 900});
  Play();
  ASSERT_EQ(taps.size(), 1u);
  const Ray ray = camera->ScreenPointToRay(Vec2{500, 900});
  // With nothing hit there is no surface point, so the aim is placed 100 units along the ray.
  const Vec3 expected = ray.origin + ray.direction * 100;
  EXPECT_NEAR(taps[0].point.x, expected.x, 1e-4f);
  EXPECT_NEAR(taps[0].point.y, expected.y, 1e-4f);
  EXPECT_NEAR(taps[0].point.z, expected.z, 1e-4f);
  // A miss counts as a hold however short the press was.
  EXPECT_TRUE(taps[0].isHold);
  EXPECT_EQ(taps[0].collider, nullptr);
}

struct HoldCase {
  const char* name;
  int heldFrames;
  bool targetInMask;
  bool expectHit;
  bool expectHold;
};

class UserInputHoldTest : public UserInputTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(UserInputHoldTest, AReleaseOnATargetReportsItsColliderAndWhetherItWasHeld) {
  const HoldCase& c = GetParam();
  BoxCollider* box = TargetAt({0, 0, 10});
  // The inverted mask accepts every layer but the target's, so the ray passes through the box and
  // the release becomes a miss.
  userInput->inputLayerMask = c.targetInMask ? (1u << kTargetLayer) : ~(1u << kTargetLayer);
  script.Tap(kCenter, c.heldFrames);
  Play();
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps[0].collider, c.expectHit ? box : nullptr);
  EXPECT_EQ(taps[0].isHold, c.expectHold);
  if (c.expectHit) {
    EXPECT_NEAR(taps[0].point.z, 9, 0.05f);  // the near face
  }
}

// At 60 frames per second, 55 frames are about 0.92 s and 66 are 1.1 s, one on each side of the
// one-second limit. The last case is a single frame, yet reports a hold because it hits nothing.
INSTANTIATE_TEST_SUITE_P(
    Presses, UserInputHoldTest,
    ::testing::Values(HoldCase{"shortTap", 1, true, true, false},
                      HoldCase{"justUnderASecond", 55, true, true, false},
                      HoldCase{"heldOverASecond", 66, true, true, true},
                      HoldCase{"targetOutsideTheMask", 1, false, false, true}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST_F(UserInputTest, TapsAimEvenWhenNoAttemptRuns) {
  game.user->gameIsRunning = false;
  int held = 0;
  userInput->onTap.Add([&] { ++held; });
  script.Tap(kCenter, 3);
  Play();
  EXPECT_EQ(taps.size(), 1u);
  // The press lasts three frames, which would give three onTap calls in a running attempt.
  EXPECT_EQ(held, 0);
}

struct SwipeCase {
  const char* name;
  float dx;  // pixels
  int moveFrames;  // the release comes moveFrames + 1 frames after the press
  // True is a swipe to the right, false one to the left, and no value means no swipe at all.
  std::optional<bool> expected;
};

class UserInputSwipeTest : public UserInputTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(UserInputSwipeTest, OnlyAFastWideHorizontalSwipeCounts) {
  const SwipeCase& c = GetParam();
  std::vector<bool> swipes;
  userInput->onSwipe.Add([&](bool right) { swipes.push_back(right); });
  h.Step(7);  // level time no longer zero
  const Vec2 from{360, 600};
  // The 40 px rise shows that a swipe need not be perfectly level.
  script.Drag(from, from + Vec2{c.dx, 40}, c.moveFrames);
  Play();
  // Tests whether a value is present, not what it is: a left swipe holds false and still takes
  // this branch. Comparing whole vectors also rejects a swipe reported twice.
  if (c.expected) {
    EXPECT_EQ(swipes, std::vector<bool>{*c.expected});
  } else {
    EXPECT_TRUE(swipes.empty());
  }
}

// The release makes 17 moves into 18 frames, or 0.3 s, and 35 into 36, or 0.6 s. The cases
// therefore place the time limit between those two and the width limit between 150 and 250 px.
INSTANTIATE_TEST_SUITE_P(Swipes, UserInputSwipeTest,
                         ::testing::Values(SwipeCase{"right250In0_3s", 250, 17, true},
                                           SwipeCase{"right250In0_6s", 250, 35, std::nullopt},
                                           SwipeCase{"right150In0_3s", 150, 17, std::nullopt},
                                           SwipeCase{"left250In0_3s", -250, 17, false},
                                           SwipeCase{"left150In0_3s", -150, 17, std::nullopt}),
                         [](const ::testing::TestParamInfo<SwipeCase>& info) { return std::string(info.param.name); });

struct Stick {
  bool active;
  Vec2 v;
  // Lets whole event sequences be compared in one expectation.
  bool operator==(const Stick&) const = default;
};

// Press at (100, 100), move 10 px right, hold still, release.
void PressMoveHold(ScriptedInput& script) { script.Press({100, 100}).Move({110, 100}).Wait(1).Release(); }

TEST_F(UserInputTest, TheJoystickAloneKeepsItsPressPointAsReference) {
  std::vector<Stick> joystick;
  userInput->onJoystick.Add([&](bool a, Vec2 v) { joystick.push_back({a, v}); });
  PressMoveHold(script);
  // One frame each for the press, the move, the wait and the release.
  h.Step(4);
  // The 10 px offset arrives as a direction of length 1 and stays so while the finger rests, since
  // it is still measured from the press point.
  EXPECT_EQ(joystick, (std::vector<Stick>{{true, {0, 0}}, {true, {1, 0}}, {true, {1, 0}}, {false, {0, 0}}}));
}

TEST_F(UserInputTest, TheDragMovesTheReferenceTheJoystickShares) {
  std::vector<Stick> joystick, drag;
  userInput->onJoystick.Add([&](bool a, Vec2 v) { joystick.push_back({a, v}); });
  userInput->onHoverTouch.Add([&](bool a, Vec2 v) { drag.push_back({a, v}); });
  PressMoveHold(script);
  h.Step(4);
  // The drag reports raw pixels since the previous frame, so 10 is followed by 0. The joystick
  // still gets (1, 0) in the moving frame, which means the reference shifts only after it was
  // read.
  EXPECT_EQ(drag, (std::vector<Stick>{{true, {0, 0}}, {true, {10, 0}}, {true, {0, 0}}, {false, {0, 0}}}));
  // Once the finger stops, the joystick sees the last frame's movement: none.
  EXPECT_EQ(joystick, (std::vector<Stick>{{true, {0, 0}}, {true, {1, 0}}, {true, {0, 0}}, {false, {0, 0}}}));
}

TEST_F(UserInputTest, TheFirstReleaseOfAnAttemptIsSwallowedExceptForAiming) {
  userInput->doubleFirstActivate = true;
  int held = 0;
  userInput->onTap.Add([&] { ++held; });
  script.Tap(kCenter, 3);
  Play();
  EXPECT_EQ(held, 0);
  // The swallowed release is what switches the input on for the next press.
  EXPECT_TRUE(userInput->activateInput);
  EXPECT_EQ(taps.size(), 1u);
  script.Tap(kCenter, 3);
  Play();
  // onTap fires once per held frame, so three frames give three calls.
  EXPECT_EQ(held, 3);
  EXPECT_EQ(taps.size(), 2u);
}

TEST_F(UserInputTest, ClearAllEventsKeepsTheAimAndTheDrag) {
  int count = 0;
  userInput->onSwipe.Add([&](bool) { ++count; });
  userInput->onTap.Add([&] { ++count; });
  userInput->onJoystick.Add([&](bool, Vec2) { ++count; });
  userInput->onHoverTouch.Add([&](bool, Vec2) { ++count; });
  userInput->ClearAllEvents();
  EXPECT_TRUE(userInput->onSwipe.Empty() && userInput->onTap.Empty() && userInput->onJoystick.Empty());
  EXPECT_EQ(userInput->onHoverTouch.Count(), 1u);
  // This one subscription is the fixture's own, made in SetUp.
  EXPECT_EQ(userInput->onTapPosition.Count(), 1u);
}

}  // namespace
}  // namespace kp
