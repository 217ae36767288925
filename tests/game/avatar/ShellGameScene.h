#pragma once

#include <gtest/gtest.h>

#include "WeaponGameScene.h"
#include "platform/render/Camera.h"

namespace kp::test {

// The real game scene with the attempt started: the avatar walks its path with
// a knife in the hand.
class ShellGame : public WeaponGame {
 protected:
  void SetUp() override {
    WeaponGame::SetUp();
    game.user()->RunGame();
    game.RunSeconds(1);  // the start menu fades away; until then it takes the taps
    ASSERT_NE(InHand(), nullptr) << "a knife waits in the hand";
  }

  const Camera& camera() const { return *game.ui()->mainCamera; }
};

}  // namespace kp::test
