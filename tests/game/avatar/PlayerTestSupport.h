#pragma once

// A bare game controller for avatar tests: a User with no references (it
// skips them all with warnings) and a UIManager holding only the player
// camera and the main camera, both of which tests may fill in.

#include "core/User.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/Harness.h"
#include "ui/UIManager.h"

namespace kp::test {

struct BareGame {
  explicit BareGame(Harness& h) {
    User::ResetStatics();
    {
      LogCapture quiet(LogCapture::Console::Silence);  // the controller's warnings about what is missing
      uiManager = h.Create("UIManager")->AddComponent<UIManager>();
      user = h.Create("User")->AddComponent<User>();
    }
    user->UIManager = uiManager;
    user->gameIsRunning = true;
  }
  ~BareGame() { User::ResetStatics(); }
  BareGame(const BareGame&) = delete;
  BareGame& operator=(const BareGame&) = delete;

  kp::UIManager* uiManager;
  User* user;
};

}  // namespace kp::test
