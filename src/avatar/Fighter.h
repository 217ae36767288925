#pragma once

#include <vector>

#include "avatar/Player.h"
#include "platform/event/ScopedListener.h"
#include "platform/math/Vec3.h"
#include "platform/routine/Routine.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace kp {

class Animator;
class Follow;
class SceneObject;
class Waypoint;
class WeaponHandler;

// The player's avatar: a pair of hands that travels the stage's waypoint path
// when the waypoint manager asks, waits at enemy stops until their enemies are
// dead, turns the player camera toward the nearest enemy, runs the finish
// sequence at the end of the path and dies (after the revive offer) when an
// enemy reaches it.
//
// Hands' animator parameters: integer "Movement" (1 walk/stand, 2 run),
// triggers "Idle", "fail", "finish".
class Fighter : public Player {
 public:
  Handle<WeaponHandler> weaponHandler;  // authored
  Handle<SceneObject> target;           // current look target; none while a stop holds the look
  bool isFinish = false;                // the end sequence started (win or fail): no more throws
  float searchTargetDelay = 0;          // s left before the target search resumes
  Tween IdleLoop;                       // sets "Idle" every 15 real seconds until the attempt starts
  bool idleCallbackAdded = false;
  RoutineHandle moveCoroutine;  // the finish sequence's own move, stopped by a pause

  // Called by the game controller while it wires up the scene (possibly before
  // this component's Awake): listens to the attempt's failure and runs the idle loop.
  void InitializeFighter();
  // Sets "Idle" and (re)starts the idle loop.
  void RunIdle();
  // Pausing also forbids throwing and stops the finish sequence's move.
  void SetPause(bool state) override;
  // An enemy reached the avatar. Ignored when dead or paused; otherwise the
  // revive offer opens and, if refused, the avatar dies with the camera tipping up.
  void GetKilled();
  // The failure pose.
  void OnFail();
  // Turns the camera to look along `direction` (world, need not be unit),
  // pitched 10 degrees down.
  void SetCameraLookAt(Vec3 direction);

  // Started from the waypoint manager's events.
  Routine Move(Handle<Waypoint> waypoint);
  Routine FinishCoroutine(Handle<Waypoint> waypoint);

  void Start() override;
  void Update() override;
  // Kills every tween of the game (the scene is going away).
  void OnDisable() override;

  static void Describe(FieldList<Fighter>& f);

 private:
  Animator* hands() const;
  Follow* userCamera() const;
  void SearchTarget();
  void LookAtStart();

  ScopedListener gameFailedListener_;
  ScopedListener gameRunnedListener_;
  std::vector<ScopedListener> listeners_;  // input and waypoint manager
};

}  // namespace kp
