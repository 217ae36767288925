/*
 * Drives particle systems through a simulated engine clock and checks particle counts, positions
 * and colours at chosen moments. Most tests take a stopped, empty system from the fixture, set up
 * its modules, then either start it or emit by hand, advance time and read the particles back.
 * Settings go in before playback so that the first step already sees them. The last test builds
 * its own harness per run, because it compares whole simulations by seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/math/ApproxMatchers.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderView.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using testing::Vec3Near;

// Particle systems that live long, emit nothing on their own, and start
// stopped unless a test says otherwise.
class Particles : public ::testing::Test {
 protected:
  // The 100 second lifetime and duration keep particles from expiring, and the cycle from ending,
  // within a test that doesn't override them. That lets counts be read as totals emitted so far.
  ParticleSystem* Add(const char* name = "Effect", Transform* parent = nullptr, bool play = false) {
    SceneObject* o = h_.Create(name, parent);
    auto* ps = o->AddComponent<ParticleSystem>();
    // A newly added system is already playing by default, so it is stopped and emptied before
    // being configured. The false limits this to the system itself.
    ps->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    ps->main.startLifetime = 100;
    ps->main.duration = 100;
    ps->emission.rateOverTime = 0;
    if (play) ps->Play();
    return ps;
  }

  // googletest builds a new fixture for each test, so time scale changes and scene objects don't
  // carry over.
  Harness h_;
};

TEST_F(Particles, BurstsFireTheirCountOncePerCycle) {
  ParticleSystem* ps = Add();
  ps->main.duration = 2;
  ps->main.loop = true;
  // Fires 30 particles three times, 0.5 s apart: at 0, 0.5 and 1.0 s. The next entry adds 5 once
  // at 1.2 s.
  ps->emission.bursts.push_back({0.0f, 30, 30, 3, 0.5f, 1});
  ps->emission.bursts.push_back({1.2f, 5, 5, 1, 0.1f, 1});
  ps->Play();
  h_.Step();
  EXPECT_EQ(ps->particleCount(), 30);
  h_.RunSeconds(1.1);
  // All three firings have passed by 1.1 s: 3 * 30 = 90. The single burst at 1.2 s then brings it
  // to 95.
  EXPECT_EQ(ps->particleCount(), 90);
  h_.RunSeconds(0.2);
  EXPECT_EQ(ps->particleCount(), 95);
  // The next cycle fires them all again.
  h_.RunSeconds(0.75);
  // Just past 2 s the new cycle has reached its burst at time 0 and none of the later ones: 95 +
  // 30 = 125.
  EXPECT_EQ(ps->particleCount(), 125);
}

TEST_F(Particles, RateOverTimeEmitsThatManyPerSecond) {
  ParticleSystem* ps = Add();
  ps->emission.rateOverTime = 40;
  ps->Play();
  h_.RunSeconds(1.0);
  // The slack of one allows for a particle falling on either side of a step boundary.
  EXPECT_NEAR(ps->particleCount(), 40, 1);
  h_.RunSeconds(0.5);
  EXPECT_NEAR(ps->particleCount(), 60, 1);
  // At time scale 0 nothing is emitted; unscaled systems go on.
  h_.engine().time().SetTimeScale(0);
  h_.RunSeconds(0.5);
  EXPECT_NEAR(ps->particleCount(), 60, 1);
  ps->main.useUnscaledTime = true;
  h_.RunSeconds(0.5);
  // Half a second of unscaled time adds 20. The frozen half second before the switch is not caught
  // up, which would have given about 100.
  EXPECT_NEAR(ps->particleCount(), 80, 1);
}

// Follows one run on its timeline: emission ends at 1 s, the last particles die by about 1.5 s,
// and the system then leaves the playing state without a call to Stop.
TEST_F(Particles, ParticlesDieAfterTheirLifetimeAndANonLoopingSystemEnds) {
  ParticleSystem* ps = Add();
  ps->main.loop = false;
  ps->main.duration = 1;
  ps->main.startLifetime = 0.5f;
  ps->emission.rateOverTime = 20;
  ps->Play();
  h_.RunSeconds(0.4);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isEmitting());
  h_.RunSeconds(0.7);
  EXPECT_FALSE(ps->isEmitting()) << "its duration is over";
  EXPECT_TRUE(ps->IsAlive()) << "the last particles still live";
  // At 20 per second and half a second of life, about 10 particles can be alive at once; the bound
  // leaves room for one more.
  EXPECT_LE(ps->particleCount(), 11);
  h_.RunSeconds(0.6);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_TRUE(ps->isStopped());
}

// One parent and one child go through stop, clear, play and pause in sequence, and each step
// relies on the state left by the one before. The calls without arguments include children;
// passing false restricts them to the parent.
TEST_F(Particles, StopClearPlayAndPauseActOnChildrenUnlessTold) {
  ParticleSystem* parent = Add("Parent");
  ParticleSystem* child = Add("Child", parent->transform());
  for (ParticleSystem* ps : {parent, child}) ps->emission.rateOverTime = 30;
  parent->Play();
  EXPECT_TRUE(child->isPlaying());
  h_.RunSeconds(0.5);
  const int parentCount = parent->particleCount();
  EXPECT_GT(child->particleCount(), 10);

  parent->Stop();  // stop emitting: the particles play out
  EXPECT_FALSE(parent->isPlaying());
  EXPECT_FALSE(child->isEmitting());
  h_.RunSeconds(0.2);
  // Nothing is emitted and the 100 second lifetime is far off, so the count has to stay exactly
  // the same.
  EXPECT_EQ(parent->particleCount(), parentCount);
  EXPECT_TRUE(parent->IsAlive());

  parent->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(parent->particleCount(), 0);
  EXPECT_GT(child->particleCount(), 0) << "only the parent was cleared";
  EXPECT_TRUE(parent->IsAlive()) << "its child still has particles";
  EXPECT_FALSE(parent->IsAlive(false));
  parent->Clear();
  EXPECT_EQ(child->particleCount(), 0);

  parent->Play(false);
  EXPECT_TRUE(parent->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  h_.RunSeconds(0.2);
  parent->Pause();
  const int paused = parent->particleCount();
  // The position is copied by value, so the later comparison is against the old place and not the
  // live particle. A tolerance of 0 then demands a complete freeze.
  const Vec3 where = parent->particles()[0].position;
  h_.RunSeconds(0.3);
  EXPECT_TRUE(parent->isPaused());
  EXPECT_EQ(parent->particleCount(), paused);
  EXPECT_PRED_FORMAT3(Vec3Near, parent->particles()[0].position, where, 0);
  parent->Play();
  h_.RunSeconds(0.2);
  // Play after Pause resumes with the existing particles. Clearing and restarting would give about
  // the same count as the first 0.2 s, and not more.
  EXPECT_GT(parent->particleCount(), paused);
}

TEST_F(Particles, EmitOneWorksOnAStoppedSystemAndTheParticleMoves) {
  ParticleSystem* ps = Add();
  ps->shape.shapeType = ParticleShapeType::Box;
  // A box of zero size puts the emission point at the origin, so the travel is simply speed times
  // time: 2 * 0.5 = 1.
  ps->shape.boxSize = Vec3::zero;
  ps->main.startSpeed = 2;
  ps->Emit(1);
  ASSERT_EQ(ps->particleCount(), 1);
  // Emitting by hand doesn't start playback, yet the particle is still simulated in the steps that
  // follow.
  EXPECT_FALSE(ps->isPlaying());
  h_.RunSeconds(0.5);
  EXPECT_PRED_FORMAT3(Vec3Near, ps->particles()[0].position, (Vec3{0, 0, 1}), 1e-3f) << "Box emits along +z";
}

TEST_F(Particles, GravityPullsAndMaxParticlesCaps) {
  ParticleSystem* ps = Add();
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.startSpeed = 0;
  ps->main.gravityModifier = 1;
  ps->main.maxParticles = 3;
  ps->shape.enabled = false;
  ps->Emit(5);
  // Two of the five requested particles are dropped, since maxParticles also limits manual
  // emission.
  EXPECT_EQ(ps->particleCount(), 3);
  h_.RunSeconds(1.0);
  // Semi-implicit steps of 1/60 s: a little ahead of the exact half g t^2.
  const float y = ps->particles()[0].position.y;
  EXPECT_LT(y, -0.5f * 9.81f);
  // Sixty such steps fall 61/60 of the exact distance, about 1.7% further, which fits under the 3%
  // limit.
  EXPECT_GT(y, -0.5f * 9.81f * 1.03f);
}

TEST_F(Particles, LocalParticlesFollowTheSystemWorldOnesStayBehind) {
  ParticleSystem* local = Add("Local");
  ParticleSystem* world = Add("World");
  world->main.simulationSpace = ParticleSimulationSpace::World;
  for (ParticleSystem* ps : {local, world}) {
    ps->main.startSpeed = 0;
    ps->shape.enabled = false;
    ps->Emit(1);
  }
  // Suitable for the local system alone, whose particles are stored relative to its transform. The
  // world system's stored positions are compared directly.
  auto worldPosition = [](ParticleSystem* ps) {
    return ps->transform()->TransformPoint(ps->particles()[0].position);
  };
  // Both systems move after emitting, so any shift in world space comes from the transform and not
  // from the particle's own motion.
  local->transform()->SetPosition({5, 0, 0});
  world->transform()->SetPosition({5, 0, 0});
  h_.Step();
  EXPECT_PRED_FORMAT3(Vec3Near, worldPosition(local), (Vec3{5, 0, 0}), 1e-5f);
  EXPECT_PRED_FORMAT3(Vec3Near, world->particles()[0].position, Vec3::zero, 1e-5f);
}

TEST_F(Particles, HierarchyScalingScalesShapeSpeedAndSize) {
  SceneObject* big = h_.Create("Big");
  big->transform()->SetLocalScale({3, 3, 3});
  ParticleSystem* scaled = Add("Scaled", big->transform());
  ParticleSystem* local = Add("Local", big->transform());
  // The other system keeps the default mode, which takes the parent's scale of 3 into account.
  // Local mode looks at the system's own scale, here 1.
  local->main.scalingMode = ParticleScalingMode::Local;
  for (ParticleSystem* ps : {scaled, local}) {
    // World space makes the stored values show the applied scale: offset 1 becomes 3 and speed 2
    // becomes 6.
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->main.startSize = 1;
    ps->main.startSpeed = 2;
    ps->shape.shapeType = ParticleShapeType::Box;
    ps->shape.boxSize = Vec3::zero;
    ps->shape.position = {1, 0, 0};
    ps->Emit(1);
  }
  EXPECT_FLOAT_EQ(scaled->particles()[0].startSize, 3);
  EXPECT_PRED_FORMAT3(Vec3Near, scaled->particles()[0].position, (Vec3{3, 0, 0}), 1e-5f);
  EXPECT_PRED_FORMAT3(Vec3Near, scaled->particles()[0].velocity, (Vec3{0, 0, 6}), 1e-5f);
  EXPECT_FLOAT_EQ(local->particles()[0].startSize, 1);
  EXPECT_PRED_FORMAT3(Vec3Near, local->particles()[0].position, (Vec3{1, 0, 0}), 1e-5f);
  EXPECT_PRED_FORMAT3(Vec3Near, local->particles()[0].velocity, (Vec3{0, 0, 2}), 1e-5f);
}

TEST_F(Particles, MeshRendererShapeEmitsFromItsSurfaceWhereItIs) {
  SceneObject* target = h_.Create("Target");
  target->transform()->SetPosition({10, 0, 0});
  target->transform()->SetLocalScale({2, 2, 2});
  auto* renderer = target->AddComponent<MeshRenderer>();
  renderer->mesh = Mesh::Builtin("Cube");
  ParticleSystem* ps = Add();
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.startSpeed = 1;
  ps->shape.shapeType = ParticleShapeType::MeshRenderer;
  ps->shape.meshRenderer = renderer;
  ps->Emit(50);
  for (const auto& p : ps->particles()) {
    const Vec3 local = p.position - Vec3{10, 0, 0};
    // The cube's half size is 1 after scaling, so the largest absolute coordinate of a surface
    // point is 1 whichever face it lies on.
    const float face = std::max({std::fabs(local.x), std::fabs(local.y), std::fabs(local.z)});
    ASSERT_NEAR(face, 1, 1e-4f) << "on the surface of the 2-unit cube";
    // The system itself sits at the origin, so an outward velocity relative to (10, 0, 0) shows
    // that the renderer's transform is used.
    ASSERT_GT(Vec3::Dot(p.velocity, local), 0) << "away from it, along its normal";
  }
}

TEST_F(Particles, BillboardsFaceTheCameraColouredOverTheirLifetime) {
  SceneObject* camObject = h_.Create("Camera");
  camObject->transform()->SetPosition({-5, 3, -8});
  camObject->transform()->LookAt(Vec3::zero);
  auto* camera = camObject->AddComponent<Camera>();
  ParticleSystem* ps = Add();
  ps->main.startLifetime = 2;
  ps->main.startSpeed = 0;
  ps->main.startSize = 0.5f;
  ps->main.startColor = Color{1, 0.5f, 0.5f, 1};
  ps->shape.enabled = false;
  ps->colorOverLifetime.enabled = true;
  // The first list fades white to blue and the second fades alpha 1 to 0, each key being a value
  // followed by its time from 0 to 1.
  ps->colorOverLifetime.color.SetKeys({{Color::white, 0}, {Color::blue, 1}}, {{1, 0}, {0, 1}});
  ps->Emit(1);
  h_.RunSeconds(1.0);  // half its life

  const RenderView view = RenderView::Of(*camera);
  DrawList list(view);
  ps->Collect(view, list);
  ASSERT_EQ(list.dynamics.size(), 1u);
  ASSERT_EQ(list.vertices.size(), 4u);
  // Vertices 0 and 2 are opposite corners of the quad, so their midpoint is its centre.
  const Vec3 centre = (list.vertices[0].position + list.vertices[2].position) * 0.5f;
  for (const DynamicVertex& v : list.vertices) {
    EXPECT_NEAR(Vec3::Dot(v.position - centre, view.forward), 0, 1e-5f) << "in the camera's plane";
    // A billboard of size 0.5 has a half side of 0.25, which puts each corner 0.25 * sqrt(2) from
    // the centre.
    EXPECT_NEAR((v.position - centre).magnitude(), 0.25f * std::sqrt(2.0f), 1e-4f);
    // start colour times the gradient half way: (1, .5, .5) * (.5, .5, 1), alpha .5
    EXPECT_NEAR(v.color[0], 128, 1);
    // Bytes are the product times 255: 0.5 * 0.5 * 255 = 63.75. The tolerance of 1 covers rounding
    // and a life fraction slightly off one half.
    EXPECT_NEAR(v.color[1], 64, 1);
    EXPECT_NEAR(v.color[2], 128, 1);
    EXPECT_NEAR(v.color[3], 128, 1);
  }
  // The gradient is read back and replaced as a whole.
  Gradient g = ps->colorOverLifetime.color;
  // Colour keys are kept and alpha becomes constant 1. No time passes before the second Collect,
  // so the byte goes from about 128 to 255 through the gradient alone.
  g.SetKeys(g.colorKeys(), {{1, 0}, {1, 1}});
  ps->colorOverLifetime.color = g;
  DrawList again(view);
  ps->Collect(view, again);
  EXPECT_EQ(again.vertices[0].color[3], 255);
}

TEST_F(Particles, DeactivationClearsAndActivationReplaysWhenPlayOnAwake) {
  // The fixture's Add would stop the system, so it is created directly here to keep its
  // play-on-awake start.
  SceneObject* o = h_.Create("Effect");
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->emission.rateOverTime = 30;
  EXPECT_TRUE(ps->isPlaying()) << "playOnAwake";
  h_.RunSeconds(0.5);
  EXPECT_GT(ps->particleCount(), 0);
  o->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  // Time 0 shows a restart from the beginning, not a continuation from 0.5 s.
  EXPECT_FLOAT_EQ(ps->time(), 0);
}

TEST_F(Particles, StartDelayHoldsTheFirstEmission) {
  ParticleSystem* ps = Add();
  ps->main.startDelay = 0.5f;
  // Burst times count from the end of the delay, so this burst at 0 fires at 0.5 s.
  ps->emission.bursts.push_back({0.0f, 7, 7, 1, 0.01f, 1});
  ps->Play();
  h_.RunSeconds(0.4);
  EXPECT_EQ(ps->particleCount(), 0);
  h_.RunSeconds(0.2);
  EXPECT_EQ(ps->particleCount(), 7);
}

TEST(ParticlesSeeded, SameSeedSameParticles) {
  auto run = [](uint64_t seed) {
    Harness h(seed);
    auto* ps = h.Create("Effect")->AddComponent<ParticleSystem>();
    ps->shape.shapeType = ParticleShapeType::Sphere;
    h.RunSeconds(0.5);
    std::vector<float> xs;
    for (const auto& p : ps->particles()) xs.push_back(p.position.x);
    return xs;
  };
  EXPECT_EQ(run(4), run(4));
  // Two empty lists would be equal, so this also proves that the runs emitted particles.
  EXPECT_NE(run(4), run(5));
}

}  // namespace
}  // namespace kp
