/*
 * Stores plain hits in arrival order with the two raw pointers exactly as passed, and merely
 * counts buster hits, so a test can tell which kind came.
 */
#pragma once

#include <vector>

#include "avatar/IDamageable.h"
#include "platform/scene/Component.h"

namespace kp::test {

// A damageable that records every hit it takes.
class HitRecorder : public Component, public IDamageable {
 public:
  struct Taken {
    Transform* targetHit;
    Shell* shell;
  };
  std::vector<Taken> hits;
  int busterHits = 0;

  void TakeHit(Transform* targetHit, Shell* shell) override { hits.push_back({targetHit, shell}); }
  void TakeHitBuster(Transform*, SceneObject*, IShell*) override { ++busterHits; }
};

}  // namespace kp::test
