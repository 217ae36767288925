// Physics step cost: 12 awake ragdolls of 11 segments on a floor, through our
// components and contact dispatch ("ours") and built straight on Bullet
// ("bare"). Goal: ours within 1.15x of bare, one step under 1 ms on one core.
// Both rebuild their scene every kCycle steps (untimed), so that each measures
// the same mix of standing, collapsing and lying ragdolls.

#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/BareRagdollScene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RagdollTemplate.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kRagdolls = 12;
constexpr int kCycle = 250;  // 5 s: standing, falling, lying

std::vector<kp::Vec3> Roots() {
  std::vector<kp::Vec3> roots;
  for (int i = 0; i < kRagdolls; ++i) roots.push_back({(i % 4) * 1.5f - 2.25f, 0, (i / 4) * 1.5f - 1.5f});
  return roots;
}

// Listens to every contact, as the game's components do.
class Listener : public kp::Component {
 public:
  int contacts = 0;
  void OnCollisionEnter(const kp::Collision&) override { ++contacts; }
  void OnCollisionStay(const kp::Collision&) override { ++contacts; }
};

struct OursScene {
  kp::Engine engine{1};
  kp::PhysicsWorld world{engine};

  OursScene() {
    kp::Scene& scene = engine.scene();
    kp::SceneObject* floor = scene.CreateObject("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<kp::BoxCollider>()->size = {40, 1, 40};
    const kp::RagdollTemplate humanoid = kp::RagdollTemplate::Humanoid();
    for (kp::Vec3 r : Roots()) {
      kp::SceneObject* root = scene.CreateObject("Enemy");
      root->transform()->SetPosition(r);
      for (kp::SceneObject* s : kp::BuildRagdoll(scene, root->transform(), humanoid, "bench")) {
        auto* rb = s->GetComponent<kp::Rigidbody>();
        rb->sleepThreshold = 0;  // stay awake
        // Bullet alone knows no spin limit: without it both scenes move alike.
        rb->maxAngularVelocity = std::numeric_limits<float>::infinity();
        s->AddComponent<Listener>();
      }
    }
  }
  void Step() { world.Step(kStep); }
};

struct BareScene {
  kp::BareRagdollScene scene{kp::RagdollTemplate::Humanoid(), Roots(), kStep};
  void Step() { scene.Step(); }
};

template <class Scene>
void RagdollStep(benchmark::State& state) {
  auto scene = std::make_unique<Scene>();
  int steps = 0;
  for (auto _ : state) {
    if (++steps == kCycle) {
      state.PauseTiming();
      scene.reset();
      scene = std::make_unique<Scene>();
      steps = 0;
      state.ResumeTiming();
    }
    scene->Step();
  }
}

void BM_RagdollStep_Ours(benchmark::State& state) { RagdollStep<OursScene>(state); }
void BM_RagdollStep_Bare(benchmark::State& state) { RagdollStep<BareScene>(state); }

BENCHMARK(BM_RagdollStep_Ours)->Name("BM_RagdollStep/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollStep_Bare)->Name("BM_RagdollStep/bare")->Unit(benchmark::kMicrosecond);

}  // namespace
