#include <gtest/gtest.h>

#include "platform/engine/EngineSystem.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

struct Stepper : EngineSystem {
  int steps = 0;
  void OnPhysicsStep(float) override { ++steps; }
};
struct LoudStepper : Stepper {};
struct Other : EngineSystem {};

// The lookup is remembered; every change of the systems must be seen by it.
TEST(EngineSystemsTest, LookupFollowsAddingAndRemovingSystems) {
  Harness h;
  Engine& e = h.engine();
  Stepper plain;
  LoudStepper loud;
  Other other;
  EXPECT_EQ(e.GetSystem<Stepper>(), nullptr);
  e.AddSystem(&other);
  EXPECT_EQ(e.GetSystem<Stepper>(), nullptr);
  e.AddSystem(&loud);
  EXPECT_EQ(e.GetSystem<Stepper>(), &loud) << "a derived system answers for its base";
  e.AddSystem(&plain);
  EXPECT_EQ(e.GetSystem<Stepper>(), &loud) << "the first one added answers";
  EXPECT_EQ(e.GetSystem<LoudStepper>(), &loud);
  e.RemoveSystem(&loud);
  EXPECT_EQ(e.GetSystem<Stepper>(), &plain);
  EXPECT_EQ(e.GetSystem<LoudStepper>(), nullptr);
  EXPECT_EQ(e.GetSystem<Other>(), &other);
  e.RemoveSystem(&plain);
  e.RemoveSystem(&other);
  EXPECT_EQ(e.GetSystem<Stepper>(), nullptr);
  EXPECT_EQ(e.GetSystem<Other>(), nullptr);

  // Another engine keeps its own answers.
  Harness second;
  second.engine().AddSystem(&plain);
  EXPECT_EQ(second.engine().GetSystem<Stepper>(), &plain);
  EXPECT_EQ(e.GetSystem<Stepper>(), nullptr);
  second.engine().RemoveSystem(&plain);
}

// Simulated steps count the physics steps that ran: none at time scale 0.
TEST(EngineSystemsTest, SimulatedStepsCountThePhysicsSteps) {
  Harness h;
  Stepper stepper;
  h.engine().AddSystem(&stepper);
  h.Step(60);  // 1/60 s frames, 0.02 s steps
  EXPECT_EQ(stepper.steps, 50);
  EXPECT_EQ(h.engine().simulatedSteps(), 50);
  h.engine().time().SetTimeScale(0);
  h.Step(30);
  EXPECT_EQ(h.engine().simulatedSteps(), 50);
  h.engine().RemoveSystem(&stepper);
}

}  // namespace
}  // namespace kp
