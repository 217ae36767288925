// Animators and animations authored in template files, read through the field registry.
#include <gtest/gtest.h>

#include "AnimationTestSupport.h"
#include "support/TempAssets.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/animation/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/log/LogCapture.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using animtest::ExpectNear;

class AuthoredAnimatorTest : public ::testing::Test {
 protected:
  // This body runs after the members below are built, so `assets` is created around a registry
  // that is still empty. That works because the names "Animator" and "Animation" are only needed
  // once a test instantiates a template.
  AuthoredAnimatorTest() { RegisterAnimationComponents(registry); }

  Harness h;
  TypeRegistry registry;
  test::TempAssets files{"animation"};
  // Declared last because its arguments come from the three members above; reverse destruction
  // then ends it before any of them.
  Assets assets{registry, h.engine().layers(), files.root()};
};

TEST_F(AuthoredAnimatorTest, ControllerWrittenInTheFilePlaysOnItsTrigger) {
  files.Write("templates/gift.json", R"({"objects": [{"name": "Gift",
    "components": [{"type": "Animator", "fields": {"speed": 2, "controller": {
      "name": "gift box",
      "parameters": [{"name": "open", "type": "Trigger"}],
      "clips": [
        {"name": "Closed", "length": 1, "loop": true},
        {"name": "Opening", "curves": [{"path": "Lid", "property": "localEulerAngles.x", "curve": [[0, 0], [0.5, -90]]}]}],
      "states": [{"name": "Idle", "clip": "Closed"}, {"name": "Open", "clip": "Opening"}],
      "transitions": [{"from": "Idle", "to": "Open", "duration": 0,
                       "conditions": [{"parameter": "open", "mode": "Trigger"}]}]}}}],
    "children": [{"name": "Lid"}]}]})");
  LogCapture log(LogCapture::Console::Silence);
  // Resource paths leave out the extension: the file was written as templates/gift.json.
  auto made = assets.Instantiate(h.scene(), "templates/gift");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  SceneObject* gift = made.value();
  auto* animator = gift->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  ASSERT_NE(animator->controller(), nullptr);
  EXPECT_EQ(animator->controller()->name, "gift box");
  EXPECT_FLOAT_EQ(animator->speed, 2);

  // The file names no start state, so the first one listed, Idle, is expected to be current.
  h.Step(3);
  EXPECT_EQ(animator->currentState(), "Idle");
  animator->SetTrigger("open");
  h.RunSeconds(0.5);  // 0.25 s of clip at speed 2 ends the 0.5 s clip
  EXPECT_EQ(animator->currentState(), "Open");
  Transform* lid = gift->transform()->Find("Lid");
  // Comparing a rotated vector avoids the sign ambiguity of quaternions, where q and -q are the
  // same turn. It has to be `up`, since a turn about x would leave the x axis where it is.
  ExpectNear(lid->localRotation() * Vec3::up, Quat::Euler(-90, 0, 0) * Vec3::up);
  // The capture was opened before the template was loaded, so this covers reading the file as well
  // as binding the "Lid" path.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

  // A copy of the live object shares the controller and plays on its own.
  SceneObject* copy = assets.Instantiate(h.scene(), *gift);
  auto* copied = copy->GetComponent<Animator>();
  EXPECT_EQ(copied->controller(), animator->controller());
  // The original is in Open by now, so Idle shows that the copy starts afresh instead of taking
  // over the current state.
  EXPECT_EQ(copied->currentState(), "Idle");
}

TEST_F(AuthoredAnimatorTest, SingleClipAnimationReadsItsClipAndWrapMode) {
  files.Write("templates/coin.json", R"({"objects": [{"name": "Coin",
    "components": [{"type": "Animation", "fields": {"wrapMode": "Loop", "clip": {
      "name": "spin", "curves": [{"path": "", "property": "localEulerAngles.y", "curve": [[0, 0], [1, 360]]}]}}}]}]})");
  auto made = assets.Instantiate(h.scene(), "templates/coin");
  ASSERT_TRUE(made.ok()) << made.error().ToString();
  auto* animation = made.value()->GetComponent<Animation>();
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->wrapMode, AnimationWrapMode::Loop);
  ASSERT_NE(animation->clip, nullptr);
  EXPECT_EQ(animation->clip->curves.size(), 1u);
  // The last key sits at 1 s, so 1.5 s runs past the end. The clip itself sets no loop flag; only
  // the component's Loop mode keeps it playing.
  h.RunSeconds(1.5);
  EXPECT_TRUE(animation->isPlaying());
}

}  // namespace
}  // namespace kp
