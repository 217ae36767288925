// One simulated second of a stage with 12 walking ragdoll enemies, through the
// whole headless game (every update, routine, tween and physics step of 60
// frames of 1/60 s), against the same 12 ragdolls stepped by Bullet alone.
// Goal: the game second within 1.5x of the bare ragdolls, and under 50 ms on
// one core (20x faster than real time).

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "characters/AI.h"
#include "characters/Enemy.h"
#include "level/Waypoint.h"
#include "platform/assets/Assets.h"
#include "platform/log/Log.h"
#include "platform/physics/BareRagdollScene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RagdollTemplate.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Transform.h"
#include "support/GameHarness.h"

namespace {

constexpr const char* kEnemyTemplate = "templates/enemies/EnemyClassic";
constexpr int kFramesPerSecond = 60;
constexpr float kStep = 0.02f;
constexpr int kStepsPerSecond = 50;

// Four abreast, three rows deep, facing -z; offsets from the first enemy stop.
std::vector<kp::Vec3> Formation() {
  std::vector<kp::Vec3> spots;
  for (int i = 0; i < 12; ++i) spots.push_back({(i % 4) * 1.5f - 2.25f, 0, (i / 4) * 1.3f - 1.0f});
  return spots;
}

// What a reset puts back: the pose and motion of one body of an enemy.
struct BodyState {
  kp::Handle<kp::Rigidbody> body;
  kp::Vec3 position;
  kp::Quat rotation;
};

// The Game scene on the harbour stage: the enemies stand in formation by the
// first enemy stop, held by it, so the avatar waits one stop short of them,
// 5 to 9 units away. They notice it and walk at it; at 2.5 units/s they would
// reach it within two seconds, so every measured second starts them again
// from their places (untimed).
class WalkingStage {
 public:
  WalkingStage() {
    if (!game_.loaded()) throw std::runtime_error("the Game scene did not load");
    game_.Step();
    kp::Waypoint* fight = nullptr;
    for (const kp::Handle<kp::Waypoint>& w : kp::WaypointsManager::instance->waypoints)
      if (w && w->type == kp::Waypoint::Type::Enemy && !fight) fight = w.get();
    if (!fight) throw std::runtime_error("the stage has no enemy stop");
    fight_ = fight;
    // Exactly our twelve: the stage's own enemies go.
    for (kp::Enemy* placed : game_.scene().FindObjectsOfType<kp::Enemy>()) game_.scene().Destroy(placed->gameObject());
    game_.Step();

    for (kp::Vec3 offset : Formation()) {
      auto made = game_.runtime().assets().Instantiate(game_.scene(), kEnemyTemplate,
                                                       fight->transform()->position() + offset,
                                                       kp::Quat::Euler(0, 180, 0));
      if (!made.ok()) throw std::runtime_error(made.error().ToString());
      enemies_.emplace_back(made.value()->GetComponent<kp::Enemy>());
    }
    game_.Step();
    for (const kp::Handle<kp::Enemy>& enemy : enemies_) standing_.push_back(HipOf(*enemy));
    fight->AssignClosestEnemies();
    for (const kp::Handle<kp::Enemy>& enemy : enemies_) {
      states_.push_back({enemy->rg, enemy->transform()->position(), enemy->transform()->rotation()});
      for (const kp::Handle<kp::Rigidbody>& segment : enemy->rgSegments)
        states_.push_back({segment, segment->transform()->position(), segment->transform()->rotation()});
    }

    game_.user()->RunGame();
    auto* path = kp::WaypointsManager::instance.get();
    if (!game_.RunUntil([&] { return path->currentWaypoint.get() == fight; }, 30))
      throw std::runtime_error("the avatar never reached the enemy stop");
    Reset();
  }

  // Puts every enemy back where it stood, at rest. The frame after sees the
  // avatar again and walks.
  void Reset() {
    for (BodyState& s : states_) {
      kp::Rigidbody* body = s.body.get();
      if (!body) continue;
      body->transform()->SetPositionAndRotation(s.position, s.rotation);
      if (!body->isKinematic) {
        body->SetVelocity(kp::Vec3::zero);
        body->SetAngularVelocity(kp::Vec3::zero);
      }
    }
  }

  void RunSecond() { game_.Step(kFramesPerSecond); }

  // Enemies that are up, alive and walking at the avatar.
  int Walking() const {
    int walking = 0;
    for (const kp::Handle<kp::Enemy>& enemy : enemies_)
      if (enemy && !enemy->dead && !enemy->knockDown && enemy->currentTarget) ++walking;
    return walking;
  }
  // Mean distance of the hips from where they stood, along the floor (units).
  float MeanWalked() const {
    float sum = 0;
    for (size_t i = 0; i < enemies_.size(); ++i)
      if (enemies_[i]) sum += kp::Vec3::Distance(HipOf(*enemies_[i]), standing_[i]);
    return enemies_.empty() ? 0 : sum / static_cast<float>(enemies_.size());
  }
  bool avatarAlive() const { return game_.user()->fighter && !game_.user()->fighter->dead; }
  bool stillWaiting() const { return kp::WaypointsManager::instance->currentWaypoint.get() == fight_; }

 private:
  kp::test::GameHarness game_;
  kp::Waypoint* fight_ = nullptr;
  std::vector<kp::Handle<kp::Enemy>> enemies_;
  std::vector<BodyState> states_;
  std::vector<kp::Vec3> standing_;  // each enemy's hips, on the floor, where it stood

  static kp::Vec3 HipOf(const kp::Enemy& enemy) {
    const kp::Vec3 hip = enemy.pelvisObject()->transform()->position();
    return {hip.x, 0, hip.z};
  }
};

void BM_StageSecond(benchmark::State& state) {
  const kp::LogLevel level = kp::Log::GetLevel();
  kp::Log::SetLevel(kp::LogLevel::Warning);
  {
    std::unique_ptr<WalkingStage> stage;
    try {
      stage = std::make_unique<WalkingStage>();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    double walking = 0, walked = 0;
    int seconds = 0;
    if (stage) {
      for (auto _ : state) {
        stage->RunSecond();
        state.PauseTiming();
        walking += stage->Walking();
        walked += stage->MeanWalked();
        ++seconds;
        if (!stage->avatarAlive() || !stage->stillWaiting()) {
          state.SkipWithError("an enemy reached the avatar or the avatar moved on");
          state.ResumeTiming();
          break;
        }
        stage->Reset();
        state.ResumeTiming();
      }
    }
    // Both should read 12 and most of a unit (the hips from where they stood,
    // starting from rest): otherwise the second measured
    // something other than walking enemies.
    if (seconds) {
      state.counters["walking"] = walking / seconds;
      state.counters["walked"] = walked / seconds;
    }
  }
  kp::Log::SetLevel(level);
}

// The enemy template's ragdoll as data, read off an instance of it: the
// segments' local poses, colliders, masses, drags and joints.
kp::RagdollTemplate EnemyRagdoll() {
  kp::test::GameHarness::Options bare;
  bare.load = false;
  kp::test::GameHarness game(bare);
  auto made = game.runtime().assets().Instantiate(game.scene(), kEnemyTemplate);
  if (!made.ok()) throw std::runtime_error(made.error().ToString());
  const kp::Enemy* enemy = made.value()->GetComponent<kp::Enemy>();
  if (!enemy) throw std::runtime_error("the enemy template has no Enemy");

  kp::RagdollTemplate ragdoll;
  for (const kp::Handle<kp::Rigidbody>& body : enemy->rgSegments) {
    if (!body) throw std::runtime_error("the enemy template misses a segment");
    const kp::Transform* t = body->transform();
    kp::RagdollSegment s;
    s.name = body->gameObject()->name();
    if (t->parent() && t->parent() != enemy->transform()) s.parent = t->parent()->gameObject()->name();
    s.position = t->localPosition();
    s.rotation = t->localEulerAngles();
    s.mass = body->mass;
    ragdoll.drag = body->drag;
    ragdoll.angularDrag = body->angularDrag;
    if (const auto* box = body->GetComponent<kp::BoxCollider>()) {
      s.shape = kp::RagdollShape::Box;
      s.center = box->center;
      s.size = box->size;
    } else if (const auto* capsule = body->GetComponent<kp::CapsuleCollider>()) {
      s.shape = kp::RagdollShape::Capsule;
      s.center = capsule->center;
      s.radius = capsule->radius;
      s.height = capsule->height;
      s.direction = capsule->direction;
    } else if (const auto* sphere = body->GetComponent<kp::SphereCollider>()) {
      s.shape = kp::RagdollShape::Sphere;
      s.center = sphere->center;
      s.radius = sphere->radius;
    } else {
      throw std::runtime_error("segment " + s.name + " has no box, capsule or sphere collider");
    }
    if (const auto* joint = body->GetComponent<kp::CharacterJoint>()) {
      s.joint = kp::RagdollJointKind::Character;
      s.jointAnchor = joint->anchor;
      s.jointAxis = joint->axis;
      s.swingAxis = joint->swingAxis;
      s.lowTwistLimit = joint->lowTwistLimit;
      s.highTwistLimit = joint->highTwistLimit;
      s.swing1Limit = joint->swing1Limit;
      s.swing2Limit = joint->swing2Limit;
    } else if (const auto* hinge = body->GetComponent<kp::HingeJoint>()) {
      s.joint = kp::RagdollJointKind::Hinge;
      s.jointAnchor = hinge->anchor;
      s.jointAxis = hinge->axis;
      s.lowTwistLimit = hinge->useLimits ? hinge->limits.min : -180.0f;
      s.highTwistLimit = hinge->useLimits ? hinge->limits.max : 180.0f;
    } else if (!s.parent.empty()) {
      throw std::runtime_error("segment " + s.name + " has no character or hinge joint");
    }
    ragdoll.segments.push_back(s);
  }
  return ragdoll;
}

// The bare ragdolls stand in the same formation on a flat floor; like the game
// second, each measured second starts from standing (rebuilt untimed).
void BM_RagdollSecondBare(benchmark::State& state) {
  const kp::LogLevel level = kp::Log::GetLevel();
  kp::Log::SetLevel(kp::LogLevel::Warning);
  kp::RagdollTemplate ragdoll;
  try {
    ragdoll = EnemyRagdoll();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
  kp::Log::SetLevel(level);
  if (ragdoll.segments.empty()) return;
  const std::vector<kp::Vec3> roots = Formation();
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<kp::BareRagdollScene>(ragdoll, roots, kStep);
    state.ResumeTiming();
    for (int i = 0; i < kStepsPerSecond; ++i) scene->Step();
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_StageSecond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RagdollSecondBare)->Name("BM_RagdollSecond/bare")->Unit(benchmark::kMillisecond);

}  // namespace
