#pragma once

#include <string>

#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Rigidbody;

// Base of every character that moves on its own: the avatar and the enemies.
// The level pauses and resumes them all at once through SetPause.
class Player : public Component {
 public:
  Handle<Rigidbody> rg;  // the character's main body (authored)
  // Paused (revive offer, conditions, scripted moments): a paused character does not act.
  bool Cutscene = false;
  bool dead = false;       // set once when the character dies
  bool feverMode = false;  // protects from Dead; nothing sets it
  std::string nickname;
  Vec3 moveDirection;
  float currentSpeed = 0;  // units per second of the base movement
  float feverModeTime = 0;

  // A kinematic move of `rg` by moveDirection × currentSpeed × the scaled frame
  // delta, while not paused, not dead and an attempt runs; otherwise clears
  // moveDirection so that the character never resumes with a stale direction.
  virtual void Movement();
  virtual void SetPause(bool state);
  // Once: marks the character dead and ends the attempt (User::Fail(false)).
  virtual void Dead();
  void SetSpeed(float speed) { currentSpeed = speed; }

  // Makes the character nearest the game controller the game's player, and
  // puts the player camera on it at once. Call only while a character exists.
  static void AssignClosestPlayer(Scene& scene);

  static void Describe(FieldList<Player>& f);
};

}  // namespace kp
