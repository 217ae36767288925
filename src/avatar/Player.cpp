/*
 * Holds what playable characters share: movement by physics, the pause and death flags, and the
 * choice of the one the game controller follows. Movement and death both go through the
 * controller, which says whether the attempt is running and is told when it fails.
 */
#include "avatar/Player.h"

#include <limits>

#include "avatar/Follow.h"
#include "core/User.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "ui/UIManager.h"

namespace kp {

void Player::Describe(FieldList<Player>& f) {
  f.Field("rg", &Player::rg)
      .Field("Cutscene", &Player::Cutscene)
      .Field("feverMode", &Player::feverMode)
      .Field("nickname", &Player::nickname)
      .Field("currentSpeed", &Player::currentSpeed);
}

void Player::Movement() {
  const User* user = User::instance.get();
  Rigidbody* body = rg.get();
  if (Cutscene || dead || !user || !user->gameIsRunning || !body) {
    // Clears the direction too, so an old one does not move the body when movement is allowed
    // again.
    moveDirection = Vec3::zero;
    return;
  }
  // Called from FixedUpdate, where deltaTime is the fixed step.
  body->MovePosition(body->position() + moveDirection * currentSpeed * time().deltaTime());
}

void Player::SetPause(bool state) { Cutscene = state; }

void Player::Dead() {
  if (dead || feverMode) return;
  // Set before Fail, so a further call to Dead during it returns at once.
  dead = true;
  if (User* user = User::instance.get()) user->Fail(false);
  else LogWarning("Player \"{}\": died without a game controller to end the attempt", gameObject()->name());
}

void Player::AssignClosestPlayer(Scene& scene) {
  User* user = User::instance.get();
  if (!user) {
    LogWarning("Player::AssignClosestPlayer: no game controller");
    return;
  }
  const Vec3 from = user->transform()->position();
  Player* closest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (Player* candidate : scene.FindObjectsOfType<Player>()) {
    const float distance = Vec3::Distance(candidate->transform()->position(), from);
    // The strict comparison keeps the first of two equally near characters.
    if (distance < best) {
      best = distance;
      closest = candidate;
    }
  }
  if (!closest) {
    LogWarning("Player::AssignClosestPlayer: no character in the scene");
    return;
  }
  // The player is set before the camera is looked up, so it stays assigned even when there is no
  // camera.
  user->player = closest;

  Follow* camera = user->UIManager ? user->UIManager->userCamera.get() : nullptr;
  if (!camera) {
    LogWarning("Player::AssignClosestPlayer: no player camera to put on \"{}\"", closest->gameObject()->name());
    return;
  }
  camera->SetEnabled(true);
  camera->targetPosition = closest->transform()->position();
  // Puts the camera at its new place at once, with no glide from the old one.
  camera->ForceUpdate();
}

}  // namespace kp
