/*
 * Gives physics tests a small engine with a world on it, shorthand for spawning boxes and spheres,
 * and a component that logs contact callbacks. A test spawns objects through the helpers, advances
 * time with Steps and then reads poses, velocities or the log. The spawned objects live in the
 * harness's scene, while the world is built on that harness's engine, so the harness has to exist
 * first. The zero-gravity variant differs only in the settings it hands to the base constructor.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/testing/Harness.h"

namespace kp::testing {

// Records every contact and trigger callback its object receives.
class ContactLog : public Component {
 public:
  struct Entry {
    std::string kind;   // "enter", "stay", "exit", "trigger-enter", ...
    std::string other;  // name of the other collider's object
    int otherLayer = 0;
    std::string otherTag;
    // Borrowed pointer: the log does not own the body, so it must not be followed once that object
    // is destroyed.
    Rigidbody* otherBody = nullptr;
    std::vector<ContactPoint> contacts;
    Vec3 relativeVelocity;
  };
  std::vector<Entry> entries;

  void OnCollisionEnter(const Collision& c) override { Add("enter", c); }
  void OnCollisionStay(const Collision& c) override { Add("stay", c); }
  void OnCollisionExit(const Collision& c) override { Add("exit", c); }
  void OnTriggerEnter(Collider* other) override { AddTrigger("trigger-enter", other); }
  void OnTriggerStay(Collider* other) override { AddTrigger("trigger-stay", other); }
  void OnTriggerExit(Collider* other) override { AddTrigger("trigger-exit", other); }

  // An empty `other` matches every object, so Count("enter") totals all enters while
  // Count("enter", "Floor") keeps those with that object name. Objects that share a name are
  // counted together.
  int Count(const std::string& kind, const std::string& other = "") const {
    int n = 0;
    for (auto& e : entries) n += (e.kind == kind && (other.empty() || e.other == other)) ? 1 : 0;
    return n;
  }
  // Entries are appended as callbacks arrive, so the first match is the earliest. The pointer
  // leads into the vector and goes stale when a later callback makes it grow; null means no such
  // event.
  const Entry* First(const std::string& kind) const {
    for (auto& e : entries)
      if (e.kind == kind) return &e;
    return nullptr;
  }

 private:
  // Name and tag are copied at callback time, so an entry still tells what was touched after the
  // other object is gone.
  void Add(const char* kind, const Collision& c) {
    entries.push_back({kind, c.gameObject->name(), c.gameObject->layer(), c.gameObject->tag(), c.rigidbody, c.contacts,
                       c.relativeVelocity});
  }
  void AddTrigger(const char* kind, Collider* other) {
    entries.push_back({kind, other->gameObject()->name(), other->gameObject()->layer(), other->gameObject()->tag(),
                       other->attachedRigidbody(), {}, {}});
  }
};

inline PhysicsSettings NoGravity() {
  PhysicsSettings s;
  s.gravity = Vec3::zero;
  return s;
}

// A headless engine with a physics world, one 0.02 s fixed step per frame.
class PhysicsTest : public ::testing::Test {
 protected:
  explicit PhysicsTest(const PhysicsSettings& settings = {}) : world(std::make_unique<PhysicsWorld>(h.engine(), settings)) {
    h.frameTime = 0.02f;
  }

  SceneObject* Object(const std::string& name, Vec3 position, Transform* parent = nullptr) {
    SceneObject* o = h.Create(name, parent);
    o->transform()->SetPosition(position);
    return o;
  }
  // A static box (no body).
  SceneObject* StaticBox(const std::string& name, Vec3 position, Vec3 size) {
    SceneObject* o = Object(name, position);
    // The size is written after the component is added, and queries made without a step must
    // already see it.
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  // One unit thick and centred at -0.5, so its top face lies at y = 0 and a unit box rests with
  // its centre at 0.5.
  SceneObject* Floor() { return StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
  Rigidbody* DynamicBox(const std::string& name, Vec3 position, Vec3 size = Vec3::one, float mass = 1) {
    SceneObject* o = Object(name, position);
    o->AddComponent<BoxCollider>()->size = size;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  Rigidbody* DynamicSphere(const std::string& name, Vec3 position, float radius = 0.5f, float mass = 1) {
    SceneObject* o = Object(name, position);
    o->AddComponent<SphereCollider>()->radius = radius;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  void Steps(int n) { h.Step(n); }

  // Has to stay declared before world: members are built in this order and destroyed in reverse,
  // so the engine outlives the world that refers to it.
  Harness h;
  std::unique_ptr<PhysicsWorld> world;
};

// The same fixture without gravity.
class ZeroGravityTest : public PhysicsTest {
 protected:
  ZeroGravityTest() : PhysicsTest(NoGravity()) {}
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace kp::testing
