#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/Shell.h"
#include "avatar/UserInput.h"
#include "avatar/WeaponHandler.h"
#include "core/GameLayers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "support/GameHarness.h"

namespace kp::test {

// The real game scene with the attempt started: the avatar walks its path with
// a knife in the hand.
class ShellGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.loaded());
    ASSERT_TRUE(game.user() && game.user()->fighter && game.user()->fighter->weaponHandler);
    fighter = game.user()->fighter.get();
    weapon = fighter->weaponHandler.get();
    game.Step();
    game.user()->RunGame();
    game.RunSeconds(1);  // the start menu fades away; until then it takes the taps
    ASSERT_NE(InHand(), nullptr) << "a knife waits in the hand";
  }

  Shell* InHand() const { return weapon->currentShell ? weapon->currentShell->GetComponent<Shell>() : nullptr; }

  // Knives that have left the hand (flying, lying or stuck).
  std::vector<Shell*> Thrown() {
    std::vector<Shell*> out;
    for (Shell* shell : game.scene().FindObjectsOfType<Shell>())
      if (shell->gameObject() != weapon->currentShell.get()) out.push_back(shell);
    return out;
  }

  const Camera& camera() const { return *game.ui()->mainCamera; }

  struct WallPoint {
    Vec3 point;
    Collider* wall = nullptr;
  };

  // A point of a stage wall that the camera sees unhidden within `range`, not
  // far below the eye (a knife drops about 1 unit over 15), and the wall; none
  // when no such wall is in view. The camera keeps turning while the avatar
  // walks, so the points 40 pixels around it must hit the same wall too.
  std::optional<WallPoint> VisibleWallPoint(float range = 14) {
    const float w = static_cast<float>(camera().pixelWidth()), h = static_cast<float>(camera().pixelHeight());
    for (float fy : {0.55f, 0.5f, 0.6f, 0.65f, 0.7f})
      for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f}) {
        const Vec2 at{fx * w, fy * h};
        std::optional<WallPoint> centre = WallAt(at, range);
        bool steady = centre.has_value();
        for (Vec2 d : {Vec2{40, 0}, Vec2{-40, 0}, Vec2{0, 40}, Vec2{0, -40}}) {
          if (!steady) break;
          std::optional<WallPoint> near = WallAt(at + d, range);
          steady = near && near->wall == centre->wall;
        }
        if (steady) return centre;
      }
    return std::nullopt;
  }

  // The wall the camera sees at a screen point, when the knife in the hand can
  // reach the same point of it unhindered.
  std::optional<WallPoint> WallAt(Vec2 screen, float range) {
    const PhysicsWorld* world = PhysicsWorld::Of(game.engine());
    const LayerMask mask = game.user()->userInput->inputLayerMask;
    RaycastHit hit;
    if (!world->Raycast(camera().ScreenPointToRay(screen), hit, range, mask)) return std::nullopt;
    if (hit.collider->gameObject()->layer() != GameLayers::kWall ||
        hit.point.y < camera().transform()->position().y - 0.6f)
      return std::nullopt;
    const Vec3 from = InHand()->transform()->position();
    const Vec3 to = hit.point - hit.normal * 0.2f;
    RaycastHit path;
    if (!world->SphereCast(from, 0.15f, (to - from).normalized(), path, (to - from).magnitude(), mask) ||
        path.collider != hit.collider)
      return std::nullopt;
    return WallPoint{hit.point, hit.collider};
  }

  GameHarness game;
  Fighter* fighter = nullptr;
  WeaponHandler* weapon = nullptr;
};

}  // namespace kp::test
