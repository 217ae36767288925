/*
 * Tests the Animator's state graph on a small hierarchy: controllers built in code move Arm or Gun
 * below Hands, and the tests read back the pose, the current state and the parameters. Where
 * states hold the arm at different x values, ArmX tells which state, or which mix of two, was last
 * written. Many tests install a controller with Use, set parameters, then advance with Evaluate or
 * Run; those about time scale and enabling step the harness, so that engine frames drive the
 * Animator. Parameter values outlive a controller swap, which matters to tests that loop over
 * cases.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AnimationTestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using animtest::ExpectNear;
using animtest::Hold;
using animtest::Ramp;

constexpr float kStep = 0.125f;  // exact in binary, so normalised times land on their marks

// The hands of the game in miniature: every state holds the arm at its own x.
class AnimatorTest : public ::testing::Test {
 protected:
  Harness h;
  SceneObject* hands = h.Create("Hands");
  SceneObject* arm = h.Create("Arm", hands->transform());
  SceneObject* gun = h.Create("Gun", hands->transform());
  Animator* animator = hands->AddComponent<Animator>();

  float ArmX() const { return arm->transform()->localPosition().x; }

  // A state named `name` holding the arm at x = value for one second.
  static void AddHoldState(AnimatorController& c, const std::string& name, float value, bool loop = false) {
    c.AddState(Hold(name, "Arm", "localPosition.x", value, 1, loop));
  }
  // Takes the controller by value, so a test may keep and change its own copy; the animator shares
  // an immutable one.
  void Use(AnimatorController c) { animator->SetController(std::make_shared<const AnimatorController>(std::move(c))); }
  // Calls Evaluate in whole steps of kStep: Run(0.5f) makes four, at t = 0, 0.125, 0.25 and 0.375.
  // The small margin keeps rounding from adding a fifth. No engine frame runs.
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-6f; t += kStep) animator->Evaluate(kStep);
  }
};

TEST_F(AnimatorTest, ConditionModesCompareTheirParameterKind) {
  struct Case {
    const char* label;
    AnimatorParameterType type;
    AnimatorConditionMode mode;
    float threshold;
    std::function<void(Animator&, const std::string&)> set;
    bool taken;
  };
  const Case cases[] = {
      {"int equals, equal", AnimatorParameterType::Int, AnimatorConditionMode::Equals, 2,
       [](Animator& a, const std::string& p) { a.SetInteger(p, 2); }, true},
      {"int equals, other", AnimatorParameterType::Int, AnimatorConditionMode::Equals, 2,
       [](Animator& a, const std::string& p) { a.SetInteger(p, 1); }, false},
      {"int not equal", AnimatorParameterType::Int, AnimatorConditionMode::NotEqual, 1,
       [](Animator& a, const std::string& p) { a.SetInteger(p, 2); }, true},
      {"int not equal, equal", AnimatorParameterType::Int, AnimatorConditionMode::NotEqual, 1,
       [](Animator& a, const std::string& p) { a.SetInteger(p, 1); }, false},
      {"int greater is strict", AnimatorParameterType::Int, AnimatorConditionMode::Greater, 1,
       [](Animator& a, const std::string& p) { a.SetInteger(p, 1); }, false},
      {"float greater", AnimatorParameterType::Float, AnimatorConditionMode::Greater, 0.5f,
       [](Animator& a, const std::string& p) { a.SetFloat(p, 0.75f); }, true},
      {"float less", AnimatorParameterType::Float, AnimatorConditionMode::Less, 0.5f,
       [](Animator& a, const std::string& p) { a.SetFloat(p, 0.25f); }, true},
      {"float less is strict", AnimatorParameterType::Float, AnimatorConditionMode::Less, 0.5f,
       [](Animator& a, const std::string& p) { a.SetFloat(p, 0.5f); }, false},
      {"bool if, true", AnimatorParameterType::Bool, AnimatorConditionMode::If, 0,
       [](Animator& a, const std::string& p) { a.SetBool(p, true); }, true},
      {"bool if, false", AnimatorParameterType::Bool, AnimatorConditionMode::If, 0,
       [](Animator& a, const std::string& p) { a.SetBool(p, false); }, false},
      {"bool if not, false", AnimatorParameterType::Bool, AnimatorConditionMode::IfNot, 0,
       [](Animator& a, const std::string& p) { a.SetBool(p, false); }, true},
      {"trigger set", AnimatorParameterType::Trigger, AnimatorConditionMode::Trigger, 0,
       [](Animator& a, const std::string& p) { a.SetTrigger(p); }, true},
      {"trigger not set", AnimatorParameterType::Trigger, AnimatorConditionMode::Trigger, 0,
       [](Animator&, const std::string&) {}, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh name per case: values of same-named parameters survive a controller swap.
    const std::string param = "p" + std::to_string(index++);
    AnimatorController controller;
    // IfNot starts from true so that only the setter can open it.
    controller.AddParameter(param, c.type, c.mode == AnimatorConditionMode::IfNot ? 1.0f : 0.0f);
    AddHoldState(controller, "Idle", 0);
    AddHoldState(controller, "Next", 1);
    controller.AddTransition("Idle", "Next").conditions.push_back({param, c.mode, c.threshold});
    // AddTransition's result was used up in adding the condition, so the new transition is reached
    // again as the last in the list. Duration 0 makes the change complete in the single Evaluate
    // below, which lets ArmX already show Next.
    controller.transitions.back().duration = 0;
    Use(controller);
    // Has to follow Use: the parameter is declared by this controller, and a value set for an
    // undeclared one is dropped with a warning.
    c.set(*animator, param);
    animator->Evaluate(kStep);
    EXPECT_EQ(animator->currentState(), c.taken ? "Next" : "Idle");
    EXPECT_FLOAT_EQ(ArmX(), c.taken ? 1.0f : 0.0f);
  }
}

// The exit time 0.5 is a fraction of the state's 1 s clip. Without a loop it stays passed: a
// condition true from 0.625 s is taken in the next step, which ends at 0.75 s. With a loop the
// mark is crossed once per round, so the same condition misses 0.5 s and waits for 1.5 s.
TEST_F(AnimatorTest, ExitTimeOpensOncePerLoopOrStaysOpenWhenNotLooping) {
  struct Case {
    const char* label;
    bool loop;
    float goFrom;   // seconds of play after which the bool condition holds
    float takenAt;  // seconds of play when the transition must be taken
  };
  const Case cases[] = {
      {"once, condition already true", false, 0, 0.5f},
      {"once, condition after exit time", false, 0.625f, 0.75f},
      {"loop, condition already true", true, 0, 0.5f},
      {"loop, condition after exit time waits a loop", true, 0.625f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    AnimatorController controller;
    controller.AddParameter("go", AnimatorParameterType::Bool);
    AddHoldState(controller, "Idle", 0, c.loop);
    AddHoldState(controller, "Next", 1);
    AnimatorTransition& t = controller.AddTransition("Idle", "Next");
    t.conditions.push_back({"go", AnimatorConditionMode::If, 0});
    t.hasExitTime = true;
    t.exitTime = 0.5f;
    t.duration = 0;
    Use(controller);
    // The case before left "go" true, and that value survives the swap to a controller with the
    // same parameter.
    animator->SetBool("go", false);
    float takenAt = -1;
    for (float played = 0; played < 3 && takenAt < 0; played += kStep) {
      if (played >= c.goFrom) animator->SetBool("go", true);
      animator->Evaluate(kStep);
      // played counts the time before this step, so the state has now reached played + kStep.
      if (animator->currentState() == "Next") takenAt = played + kStep;
    }
    EXPECT_FLOAT_EQ(takenAt, c.takenAt);
  }
}

TEST_F(AnimatorTest, CrossFadeBlendsBothAdvancingStatesOverItsDuration) {
  AnimatorController controller;
  controller.AddParameter("go", AnimatorParameterType::Trigger);
  AddHoldState(controller, "Idle", 0);
  controller.AddState(Ramp("Walk", "Arm", "localPosition.x", 10, 20));
  controller.AddTransition("Idle", "Walk").conditions.push_back({"go", AnimatorConditionMode::Trigger, 0});
  controller.transitions.back().duration = 0.5f;
  Use(controller);
  animator->SetTrigger("go");
  animator->Evaluate(kStep);  // taken: the fade starts at weight 0
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_FLOAT_EQ(ArmX(), 0);

  // The step that took the transition counted for Idle alone. Had its 0.125 s been carried into
  // Walk, Walk's x would be 13.75 at half way and the mix 6.875.
  animator->Evaluate(0.25f);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_EQ(animator->nextState(), "Walk");
  // Half way: Walk has played 0.25 s (x = 12.5), blended equally with Idle's 0.
  EXPECT_NEAR(ArmX(), 6.25f, 1e-4f);

  // This completes the 0.5 s fade. Walk keeps the time it played while fading in, 0.5 s, so x = 10
  // + 10 * 0.5 = 15 with no part of Idle left.
  animator->Evaluate(0.25f);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_EQ(animator->currentState(), "Walk");
  EXPECT_NEAR(ArmX(), 15, 1e-4f);
}

// Idle -> Walk on the bool "walk" (faded over `fade` s), Walk -> Throw on the trigger "throw".
AnimatorController ThrowingHands(float fade = 0) {
  AnimatorController c;
  c.AddParameter("walk", AnimatorParameterType::Bool);
  c.AddParameter("throw", AnimatorParameterType::Trigger);
  // No transition below reads "fail"; tests use it as a trigger that must stay set, or add a
  // transition for it.
  c.AddParameter("fail", AnimatorParameterType::Trigger);
  // No default state is named, and the tests count on play beginning in this one, added first.
  c.AddState(Hold("Idle", "Arm", "localPosition.x", 0, 1, true));
  c.AddState(Hold("Walk", "Arm", "localPosition.x", 1, 1, true));
  c.AddState(Hold("Throw", "Arm", "localPosition.x", 2));
  // The reference points into the controller's list, which the next AddTransition may move, so
  // this transition is completed before another is added.
  AnimatorTransition& walk = c.AddTransition("Idle", "Walk");
  walk.conditions.push_back({"walk", AnimatorConditionMode::If, 0});
  walk.duration = fade;
  AnimatorTransition& toss = c.AddTransition("Walk", "Throw");
  toss.conditions.push_back({"throw", AnimatorConditionMode::Trigger, 0});
  toss.duration = 0;
  return c;
}

TEST_F(AnimatorTest, TriggerStaysLatchedUntilATransitionConsumesIt) {
  Use(ThrowingHands());
  animator->SetTrigger("throw");
  animator->SetTrigger("fail");
  Run(2);  // no transition out of Idle reads "throw"
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_TRUE(animator->GetTrigger("throw"));

  // Both conditions now hold, yet the next step goes just from Idle to Walk, even with no fade;
  // Throw follows in the step after.
  animator->SetBool("walk", true);
  animator->Evaluate(kStep);
  EXPECT_EQ(animator->currentState(), "Walk");
  animator->Evaluate(kStep);
  EXPECT_EQ(animator->currentState(), "Throw");
  EXPECT_FALSE(animator->GetTrigger("throw"));
  // Only the triggers of the taken transition are consumed.
  EXPECT_TRUE(animator->GetTrigger("fail"));
  // A bool is a value, not an event: it stays true.
  EXPECT_TRUE(animator->GetBool("walk"));
}

TEST_F(AnimatorTest, ResetTriggerCancelsAnUnconsumedTrigger) {
  Use(ThrowingHands());
  animator->SetBool("walk", true);
  animator->Evaluate(kStep);
  // Set and cancelled with no Evaluate between. Walk does have a transition on "throw", so staying
  // in Walk through the eight steps of Run(1) shows that the cancel worked.
  animator->SetTrigger("throw");
  animator->ResetTrigger("throw");
  Run(1);
  EXPECT_EQ(animator->currentState(), "Walk");
  EXPECT_FALSE(animator->GetTrigger("throw"));
}

TEST_F(AnimatorTest, TriggerSetDuringACrossFadeFiresWhenTheFadeEnds) {
  Use(ThrowingHands(0.5f));
  animator->SetBool("walk", true);
  animator->Evaluate(kStep);
  ASSERT_TRUE(animator->IsInTransition());
  animator->SetTrigger("throw");
  animator->Evaluate(0.25f);
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_TRUE(animator->GetTrigger("throw"));
  animator->Evaluate(0.25f);
  EXPECT_EQ(animator->currentState(), "Throw");
  EXPECT_FALSE(animator->GetTrigger("throw"));
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndDoNotRestartTheirTargetUnlessAllowed) {
  for (bool toSelf : {false, true}) {
    SCOPED_TRACE(toSelf ? "may restart itself" : "may not restart itself");
    AnimatorController controller = ThrowingHands();
    controller.AddState(Ramp("Fail", "Arm", "localPosition.x", 0, 8));
    AnimatorTransition& fail = controller.AddAnyStateTransition("Fail");
    fail.conditions.push_back({"fail", AnimatorConditionMode::Trigger, 0});
    fail.duration = 0;
    fail.canTransitionToSelf = toSelf;
    Use(controller);
    // Opens Idle's own transition to Walk as well, so ending in Fail shows that the any-state
    // transition took precedence.
    animator->SetBool("walk", true);
    animator->SetTrigger("fail");
    animator->Evaluate(kStep);
    EXPECT_EQ(animator->currentState(), "Fail");
    EXPECT_FALSE(animator->GetTrigger("fail"));

    Run(0.5f);
    animator->SetTrigger("fail");
    animator->Evaluate(kStep);
    EXPECT_EQ(animator->currentState(), "Fail");
    // Without a restart Fail runs on from its entry: 0.5 + 0.125 s of its 1 s clip.
    EXPECT_FLOAT_EQ(animator->normalizedTime(), toSelf ? 0.0f : 0.625f);
    // A refused transition leaves its trigger set; a restart consumes it.
    EXPECT_EQ(animator->GetTrigger("fail"), !toSelf);
    animator->ResetTrigger("fail");
  }
}

TEST_F(AnimatorTest, OneNameServesAsTriggerAndAsBoolIndependently) {
  AnimatorController controller;
  controller.AddParameter("weapon_off", AnimatorParameterType::Trigger);
  controller.AddParameter("weapon_off", AnimatorParameterType::Bool);
  AddHoldState(controller, "Idle", 0);
  AddHoldState(controller, "Holster", 1);
  AddHoldState(controller, "Lowered", 2);
  // Listed before the trigger transition: if SetTrigger also changed the bool of that name,
  // Lowered would be reached instead of Holster.
  controller.AddTransition("Idle", "Lowered").conditions.push_back({"weapon_off", AnimatorConditionMode::If, 0});
  controller.transitions.back().duration = 0;
  controller.AddTransition("Idle", "Holster").conditions.push_back({"weapon_off", AnimatorConditionMode::Trigger, 0});
  controller.transitions.back().duration = 0;

  // Created before Use so that a complaint about the doubled name at installation would be counted
  // too.
  LogCapture log(LogCapture::Console::Silence);
  Use(controller);
  animator->SetTrigger("weapon_off");
  animator->Evaluate(kStep);
  EXPECT_EQ(animator->currentState(), "Holster");
  EXPECT_FALSE(animator->GetBool("weapon_off"));

  // Returns to Idle with the trigger already consumed, so the bool alone can open a way out.
  animator->Play("Idle");
  animator->SetBool("weapon_off", true);
  animator->Evaluate(kStep);
  EXPECT_EQ(animator->currentState(), "Lowered");
  EXPECT_FALSE(animator->GetTrigger("weapon_off"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(AnimatorTest, UndeclaredParametersWarnOncePerNameAndType) {
  LogCapture log(LogCapture::Console::Silence);
  Use(ThrowingHands());
  // Three calls, one warning: repeats for the same name and type are silent. "walk" below warns
  // although a bool of that name exists, because as a trigger it is undeclared.
  for (int i = 0; i < 3; ++i) animator->SetFloat("Run speed", 2);
  animator->SetTrigger("walk");  // "walk" is a bool here
  animator->SetBool("walk", true);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Hands", "Run speed"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"trigger", "walk"}), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  // The rejected 2 was not stored; an undeclared float reads as 0.
  EXPECT_FLOAT_EQ(animator->GetFloat("Run speed"), 0);
  EXPECT_TRUE(animator->GetBool("walk"));
}

TEST_F(AnimatorTest, PlayJumpsToANamedStateAtOnceEvenDuringAFade) {
  AnimatorController controller = ThrowingHands(1.0f);
  controller.AddState(Ramp("Take Weapon", "Arm", "localPosition.x", 100, 200));
  Use(controller);
  animator->SetBool("walk", true);
  animator->Evaluate(kStep);
  ASSERT_TRUE(animator->IsInTransition());

  // Starts half way through the 1 s clip and drops the running fade. Evaluate(0) then writes the
  // pose without moving time on, giving 100 + 100 * 0.5 = 150.
  animator->Play("Take Weapon", 0.5f);
  EXPECT_FALSE(animator->IsInTransition());
  EXPECT_EQ(animator->currentState(), "Take Weapon");
  animator->Evaluate(0);
  EXPECT_NEAR(ArmX(), 150, 1e-3f);

  LogCapture log(LogCapture::Console::Silence);
  animator->Play("Take Sword");
  EXPECT_EQ(animator->currentState(), "Take Weapon");
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Take Sword"}), 1u);
}

TEST_F(AnimatorTest, SwappingControllersRestoresTheOldPoseAndKeepsSharedParameters) {
  AnimatorController plain;
  plain.name = "plain hands";
  plain.AddParameter("Attack speed", AnimatorParameterType::Float, 1);
  plain.AddParameter("Movement", AnimatorParameterType::Int, 1);
  AddHoldState(plain, "Idle", 5);
  AnimatorController booster;
  booster.name = "booster hands";
  booster.AddParameter("Attack speed", AnimatorParameterType::Float, 1);
  booster.AddParameter("Movement", AnimatorParameterType::Float, 0.75f);
  booster.AddState(Hold("Aim", "Gun", "localScale.y", 3));
  auto plainHands = std::make_shared<const AnimatorController>(plain);
  auto boosterHands = std::make_shared<const AnimatorController>(booster);

  animator->SetController(plainHands);
  animator->SetFloat("Attack speed", 2.5f);
  animator->SetInteger("Movement", 2);
  animator->Evaluate(kStep);
  EXPECT_FLOAT_EQ(ArmX(), 5);

  animator->SetController(boosterHands);
  EXPECT_FLOAT_EQ(ArmX(), 0);  // put back at once, before any update
  EXPECT_EQ(animator->currentState(), "Aim");
  EXPECT_FLOAT_EQ(animator->GetFloat("Attack speed"), 2.5f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Movement"), 0.75f);  // same name, other type: the new default
  EXPECT_FALSE(animator->HasParameter("Movement", AnimatorParameterType::Int));
  animator->Evaluate(kStep);
  EXPECT_FLOAT_EQ(gun->transform()->localScale().y, 3);

  animator->SetController(plainHands);
  // The gun returns to its scale from before booster hands played, as the arm did in the first
  // swap.
  EXPECT_FLOAT_EQ(gun->transform()->localScale().y, 1);
  EXPECT_EQ(animator->currentState(), "Idle");
  EXPECT_FLOAT_EQ(animator->GetFloat("Attack speed"), 2.5f);
  // The 2 set earlier is gone, since booster hands had no Int of this name to keep it; the default
  // 1 applies.
  EXPECT_EQ(animator->GetInteger("Movement"), 1);
}

TEST_F(AnimatorTest, SpeedParameterAndAnimatorSpeedScaleStateTime) {
  AnimatorController controller;
  controller.AddParameter("Attack speed", AnimatorParameterType::Float, 1);
  // The 1 is the state's own speed and "Attack speed" the parameter that multiplies it. Together
  // with the animator's speed they scale time: 0.2 * 2.5 = 0.5, then 0.5 * 1 * 0.5 adds 0.25 to
  // reach 0.75.
  controller.AddState(Ramp("Throw", "Arm", "localPosition.x", 0, 1), 1, "Attack speed");
  Use(controller);
  animator->SetFloat("Attack speed", 2.5f);
  animator->Evaluate(0.2f);
  EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5f);
  EXPECT_NEAR(ArmX(), 0.5f, 1e-5f);
  animator->speed = 0.5f;
  animator->SetFloat("Attack speed", 1);
  animator->Evaluate(0.5f);
  EXPECT_NEAR(animator->normalizedTime(), 0.75f, 1e-5f);
  EXPECT_NEAR(ArmX(), 0.75f, 1e-5f);
}

TEST_F(AnimatorTest, UpdateFollowsScaledTimeUnlessToldToUseRealTime) {
  AnimatorController controller;
  controller.AddState(Ramp("Open", "Arm", "localPosition.x", 0, 10, 10));
  Use(controller);
  h.engine().time().SetTimeScale(0);
  h.Step(6);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), 0);
  animator->unscaledTime = true;
  // Six frames of 1/60 s are 0.1 s of real time, and this ramp gains 1 unit a second.
  h.Step(6);
  EXPECT_NEAR(ArmX(), 0.1f, 1e-4f);
}

TEST_F(AnimatorTest, DisabledOrStoppedAnimatorLeavesThePoseToTheGame) {
  AnimatorController controller;
  controller.AddState(Ramp("Open", "Arm", "localPosition.x", 0, 1, 10, true));
  Use(controller);
  h.Step(6);
  const float played = animator->normalizedTime();
  EXPECT_GT(played, 0);

  animator->SetEnabled(false);
  arm->transform()->SetLocalPosition({42, 0, 0});
  h.Step(6);
  EXPECT_FLOAT_EQ(ArmX(), 42);
  EXPECT_FLOAT_EQ(animator->normalizedTime(), played);
  animator->SetEnabled(true);
  // Six more frames play, so the total doubles; the six that passed while disabled are not caught
  // up.
  h.Step(6);
  EXPECT_NEAR(animator->normalizedTime(), 2 * played, 1e-5f);

  animator->Stop();
  EXPECT_FALSE(animator->isPlaying());
  EXPECT_EQ(animator->currentState(), "");
  arm->transform()->SetLocalPosition({42, 0, 0});
  h.Step(6);
  EXPECT_FLOAT_EQ(ArmX(), 42);
  // Play after Stop begins the state anew: the arm ends one frame into the ramp, not at 42 or
  // where the state had got to before.
  animator->Play("Open");
  h.Step(1);
  EXPECT_TRUE(animator->isPlaying());
  EXPECT_NEAR(ArmX(), 1.0f / 600, 1e-5f);  // one frame into the 10 s ramp from 0 to 1
}

TEST_F(AnimatorTest, SingleClipGraphPlaysItOnceAndHolds) {
  SceneObject* gift = h.Create("Gift");
  SceneObject* lid = h.Create("Lid", gift->transform());
  auto* giftAnimator = gift->AddComponent<Animator>();
  giftAnimator->SetController(AnimatorController::ForClip(Ramp("open", "Lid", "localEulerAngles.x", 0, -90, 0.5f)));
  h.RunSeconds(1);
  EXPECT_EQ(giftAnimator->currentState(), "open");
  // Compares turned vectors, not angles: one rotation has several sets of Euler angles, so -90 may
  // read back as 270. The 0.5 s clip ended half a second before, so this also shows the last pose
  // being held.
  ExpectNear(lid->transform()->localRotation() * Vec3::up, Quat::Euler(-90, 0, 0) * Vec3::up);
}

TEST_F(AnimatorTest, ControllerMistakesWarnOnceEachAndTheRestStillPlays) {
  struct Case {
    const char* label;
    std::function<void(AnimatorController&)> spoil;
    std::vector<std::string_view> fragments;
  };
  // Each spoiler must cause exactly one warning. That is why the transition to Nowhere sets
  // hasExitTime: with neither an exit time nor a condition it would also be the mistake of the
  // Idle -> Throw case.
  const Case cases[] = {
      {"state plays a missing clip",
       [](AnimatorController& c) {
         c.states.push_back({"Ghost", "ghost clip", 1, ""});
       },
       {"Ghost", "ghost clip"}},
      {"transition to a missing state",
       [](AnimatorController& c) { c.AddTransition("Idle", "Nowhere").hasExitTime = true; },
       {"Idle -> Nowhere"}},
      {"condition on a missing parameter",
       [](AnimatorController& c) {
         c.AddTransition("Idle", "Walk").conditions.push_back({"jump", AnimatorConditionMode::Trigger, 0});
       },
       {"Idle -> Walk", "jump"}},
      {"transition that could never close",
       [](AnimatorController& c) { c.AddTransition("Idle", "Throw"); },
       {"Idle -> Throw", "neither"}},
      {"unknown default state", [](AnimatorController& c) { c.defaultState = "Sleep"; }, {"Sleep"}},
      {"speed from a missing parameter",
       [](AnimatorController& c) { c.states[0].speedParameter = "Run speed"; },
       {"Run speed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture log(LogCapture::Console::Silence);
    AnimatorController controller = ThrowingHands();
    c.spoil(controller);
    Use(controller);
    Run(0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    bool named = false;
    for (const auto& line : log.Lines()) {
      // One line has to hold the object's name and all the fragments; pieces spread over several
      // lines do not count.
      bool all = line.text.find("Hands") != std::string::npos;
      for (std::string_view f : c.fragments) all = all && line.text.find(f) != std::string::npos;
      named = named || all;
    }
    EXPECT_TRUE(named);
    // The sound part of the graph still works.
    animator->SetBool("walk", true);
    Run(0.25f);
    EXPECT_EQ(animator->currentState(), "Walk");
    EXPECT_FLOAT_EQ(ArmX(), 1);
  }
}

TEST_F(AnimatorTest, RebindReachesObjectsAddedBelowTheAnimatorLater) {
  LogCapture log(LogCapture::Console::Silence);
  AnimatorController controller;
  controller.AddState(Hold("Recoil", "Model/Barrel", "localPosition.z", -0.5f));
  Use(controller);
  // Model does not exist yet, so the path fails to resolve and is reported once.
  animator->Evaluate(kStep);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Model/Barrel"}), 1u);

  SceneObject* model = h.Create("Model", hands->transform());
  SceneObject* barrel = h.Create("Barrel", model->transform());
  // Looks the clip paths up again, now that Model/Barrel exists.
  animator->Rebind();
  animator->Evaluate(kStep);
  EXPECT_FLOAT_EQ(barrel->transform()->localPosition().z, -0.5f);
}

}  // namespace
}  // namespace kp
