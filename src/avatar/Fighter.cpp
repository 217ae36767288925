/*
 * Moves the avatar from stop to stop and aims the player camera, driven by events more than by its
 * own update. The game controller's events end the idle loop or stop the routines, taps go
 * straight to the weapon handler, and the waypoint manager's events start the move and finish
 * routines. Between events, the per-frame search picks what to look at and writes an angle offset
 * to the camera, which does the turning itself. Pause, death and the end of the path are flags
 * that these parts read, so the order in which they are set matters.
 */
#include "avatar/Fighter.h"

#include <algorithm>
#include <utility>

#include "avatar/Follow.h"
#include "avatar/UserInput.h"
#include "avatar/WeaponHandler.h"
#include "bosses/Helycopter.h"
#include "characters/Enemy.h"
#include "core/User.h"
#include "core/Utilities.h"
#include "level/Level.h"
#include "level/Waypoint.h"
#include "level/WaypointsManager.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Ease.h"
#include "platform/math/Quat.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/time/Clock.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "ui/UIManager.h"

namespace kp {

namespace {

constexpr float kIdleRepeat = 15;         // real s between idle animations before the attempt starts
constexpr float kGroupLookRadius = 14;    // enemies this close are looked at as a group
constexpr float kCloseLookRadius = 2.8f;  // an enemy this close takes the whole look
constexpr float kLookPitch = 10;          // degrees down of every look
constexpr float kWinDelay = 0.5f;         // real s from the last stop to the win
constexpr float kDeathLookPitch = -65;    // degrees: the view tips up after a refused revive
constexpr float kDeathLookDelay = 0.2f;   // real s


SceneObject* EscapeHelicopterBody() { return Helycopter::instance ? Helycopter::instance->body.get() : nullptr; }

// Living colliders only: an enemy destroyed without dying must not hold the avatar forever.
bool HasLiveEnemies(const Waypoint& stop) {
  return std::any_of(stop.enemiesList.begin(), stop.enemiesList.end(), [](const Handle<Collider>& c) { return bool(c); });
}

}  // namespace

void Fighter::Describe(FieldList<Fighter>& f) {
  f.Inherit<Player>().Field("weaponHandler", &Fighter::weaponHandler);
}

// Looked up anew at each use and null when the weapon handler or its animator is missing, so
// callers test the result.
Animator* Fighter::hands() const { return weaponHandler ? weaponHandler->handAnim.get() : nullptr; }

Follow* Fighter::userCamera() const { return UIManager::AvatarCamera(); }

void Fighter::InitializeFighter() {
  // Shop selections (knife skins) join here once the shop exists.
  if (User::instance) {
    // The callbacks hold a handle instead of this and test it first, because the fighter may be
    // gone when they run.
    Handle<Fighter> self(this);
    gameFailedListener_ = User::instance->onGameFailed.AddScoped([self] {
      if (!self) return;
      if (Animator* anim = self->hands()) anim->SetInteger("Movement", 1);
      // Stops a Move still waiting at an enemy stop, and a finish still waiting to report its win,
      // so neither goes on after the failure.
      self->StopAllRoutines();
    });
  } else {
    LogWarning("Fighter \"{}\": no game controller to listen to", gameObject()->name());
  }
  RunIdle();
}

void Fighter::RunIdle() {
  if (Animator* anim = hands()) anim->SetTrigger("Idle");
  // Ends the earlier loop first; a second call would otherwise leave two loops setting the
  // trigger.
  IdleLoop.Kill();
  Handle<Fighter> self(this);
  // The delayed call has an empty callback; the trigger is set at the end of each loop, as an
  // endless tween never completes.
  IdleLoop = DelayedCall(engine()->tweens(), kIdleRepeat, {}, true)
                 .SetLoops(-1)
                 .OnStepComplete([self] {
                   if (Animator* anim = self ? self->hands() : nullptr) anim->SetTrigger("Idle");
                 })
                 .SetLink(gameObject());
  // The listener is added once however often the loop restarts. Without a game controller the flag
  // stays false, so a later call can still add it.
  if (!idleCallbackAdded && User::instance) {
    idleCallbackAdded = true;
    gameRunnedListener_ = User::instance->onGameRunned.AddScoped([self] {
      if (!self) return;
      // Clears a trigger that was set but not yet used, which could otherwise start an idle
      // animation after the attempt has begun.
      if (Animator* anim = self->hands()) anim->ResetTrigger("Idle");
      self->IdleLoop.Kill();
    });
  }
}

void Fighter::Start() {
  LookAtStart();
  User* user = User::instance.get();
  if (weaponHandler) {
    // The handler gets its way back to the fighter here, and its throw settings when there is a
    // game controller; without one it keeps the values it has.
    weaponHandler->fighter = this;
    if (user) {
      weaponHandler->speedShell = user->settings.shellSpeed;
      weaponHandler->delayThrow = user->settings.delayThrow;
    }
    if (user && user->userInput) {
      Handle<WeaponHandler> weapon = weaponHandler;
      listeners_.push_back(user->userInput->onTapPosition.AddScoped([weapon](Vec3 point, bool isHold, Collider* col) {
        if (weapon) weapon->Throw(point, isHold, col);
      }));
    } else {
      LogWarning("Fighter \"{}\": no input to throw from", gameObject()->name());
    }
  } else {
    LogWarning("Fighter \"{}\": no weapon handler", gameObject()->name());
  }
  // LookAtStart has just set the camera's angles; this applies them at once instead of letting the
  // camera ease toward them.
  if (Follow* camera = userCamera()) camera->ForceUpdate();
  if (WaypointsManager* path = WaypointsManager::instance.get()) {
    listeners_.push_back(path->OnWaypointFinish.AddScoped([this](Waypoint* stop) { StartRoutine(FinishCoroutine(stop)); }));
    listeners_.push_back(path->OnWaypointTrigger.AddScoped([this](Waypoint* stop) { StartRoutine(Move(stop)); }));
  } else {
    LogWarning("Fighter \"{}\": no waypoint manager; the avatar stays where it is", gameObject()->name());
  }
}

// The first look goes down the path: toward the first stop away from the avatar,
// else toward the escape helicopter.
void Fighter::LookAtStart() {
  const Vec3 from = transform()->position();
  std::vector<Vec3> points;
  if (WaypointsManager::instance && !WaypointsManager::instance->waypoints.empty()) {
    if (Waypoint* first = WaypointsManager::instance->waypoints.front().get()) points.push_back(first->transform()->position());
  } else if (Level::instance) {
    // The manager builds its path when it starts, which may come after this.
    if (const Transform* holder = WaypointsManager::FindWaypointHolder(*Level::instance->transform())) {
      const std::vector<Waypoint*> path = WaypointsManager::CollectPath(*holder);
      if (!path.empty()) points.push_back(path.front()->transform()->position());
    }
  }
  if (SceneObject* body = EscapeHelicopterBody()) points.push_back(body->transform()->position());
  for (Vec3 point : points) {
    // The limit is on the squared distance, so a point within 0.001 units gives no usable
    // direction and the next one is tried. If none is left, the camera keeps its angles.
    if ((point - from).sqrMagnitude() > 1e-6f) {
      SetCameraLookAt(point - from);
      return;
    }
  }
}

void Fighter::Update() {
  if (User::instance && User::instance->gameIsRunning && !Cutscene) SearchTarget();
}

void Fighter::SearchTarget() {
  // The frame that uses up the delay still returns: with 0.01 s left and a 0.016 s frame the value
  // becomes -0.006, and the search resumes on the next frame.
  if (searchTargetDelay > 0) {
    searchTargetDelay -= time().deltaTime();
    return;
  }
  Follow* camera = userCamera();
  if (camera) {
    // User::instance is used without a test because Update, the one caller, has already made it.
    // The camera keeps its own x and takes the player's y and z.
    const Vec3 p = User::instance->player ? User::instance->player->transform()->position() : transform()->position();
    camera->targetPosition = {camera->targetPosition.x, p.y, p.z};
  }
  // Outside boss stages the search stops once numberWaypoint equals the number of stops, which
  // leaves the last look in place. A boss stage keeps searching.
  const bool boss = Level::IsBossStage();
  if (WaypointsManager* path = WaypointsManager::instance.get();
      !boss && path && path->numberWaypoint == static_cast<int32_t>(path->waypoints.size()))
    return;

  const Vec3 from = transform()->position();
  std::vector<std::pair<float, SceneObject*>> candidates;
  if (Level* level = Level::instance.get()) {
    for (const Handle<Enemy>& enemy : level->allEnemies) {
      if (SceneObject* pelvis = enemy ? enemy->pelvisObject() : nullptr)
        candidates.emplace_back(Vec3::Distance(from, pelvis->transform()->position()), pelvis);
    }
    if (boss) {
      // The helicopter boss's body joins the drones when the boss exists.
      for (const Handle<SceneObject>& drone : level->allDrones) {
        if (drone) candidates.emplace_back(Vec3::Distance(from, drone->transform()->position()), drone.get());
      }
    }
  }

  Vec3 lookPoint;
  if (!candidates.empty()) {
    // Nearest first; the stable sort keeps equal distances in list order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    SceneObject* nearest = candidates.front().second;
    target = nearest;
    std::vector<SceneObject*> group;
    for (const auto& [distance, object] : candidates) {
      if (distance < kGroupLookRadius) group.push_back(object);
    }
    // With enemies at 5, 9 and 20 units, the look goes to the centre of the first two. One at 2
    // units takes it alone, and if the nearest is at 20 the group is empty, so that enemy is used.
    // The target is the nearest in each case.
    if (candidates.front().first < kCloseLookRadius || group.empty()) lookPoint = nearest->transform()->position();
    else lookPoint = Utilities::CalculateCenterPoint(group);
  } else {
    // With nobody to look at, an ordinary stage turns to the escape helicopter; a boss stage
    // leaves the camera as it is.
    SceneObject* body = boss ? nullptr : EscapeHelicopterBody();
    if (!body) return;
    lookPoint = body->transform()->position();
  }
  SetCameraLookAt((lookPoint - from).normalized());
}

void Fighter::SetCameraLookAt(Vec3 direction) {
  Follow* camera = userCamera();
  if (!camera) return;
  // The direction's own pitch is dropped for the fixed one, so its height has no effect on how far
  // down the camera looks.
  const Vec3 euler = Quat::LookRotation(direction, Vec3::up).eulerAngles();
  camera->eulerOffset = {kLookPitch, euler.y, euler.z};
}

// Waits until the stop is cleared, sets the look for the way, then starts the move tween and ends
// without waiting for it. The stop is held by handle because it may be destroyed during the waits.
Routine Fighter::Move(Handle<Waypoint> waypoint) {
  if (Animator* anim = hands()) anim->SetInteger("Movement", 1);
  if (!waypoint) co_return;
  if (waypoint->type == Waypoint::Type::Enemy) {
    // Named waits: GCC 12 destroys a capturing temporary inside a co_await expression twice.
    WaitWhile enemiesLeft([waypoint] { return waypoint && HasLiveEnemies(*waypoint); });
    co_await enemiesLeft;
    if (Level::IsBossStage()) {
      WaitUntil dronesDown([waypoint] { return !waypoint || waypoint->enemiesDone; });
      co_await dronesDown;
    }
    // Both waits also end when the stop is destroyed, so it is tested again before its fields are
    // read.
    if (!waypoint) co_return;
  }
  if (waypoint->delayLook != 0) {
    // Clearing the target and setting the delay keep SearchTarget from replacing the look chosen
    // below until delayLook seconds have passed.
    target.Reset();
    searchTargetDelay = waypoint->delayLook;
    if (Transform* look = waypoint->targetWhileDelay.get()) {
      SetCameraLookAt((look->position() - transform()->position()).normalized());
    } else if (Follow* camera = userCamera()) {
      // With no authored target, the camera holds the heading it has now, at the usual pitch.
      SetCameraLookAt(camera->transform()->forward());
    }
  }
  TweenManager& tweens = engine()->tweens();
  const Vec3 end = waypoint->transform()->position();
  Tween move;
  if (waypoint->isJump) {
    if (Animator* anim = hands()) anim->SetInteger("Movement", 1);
    move = TweenJump(tweens, *transform(), end, waypoint->jumpPower, 1, waypoint->delayJump);
  } else {
    // During the finish the hands stay at 1, which FinishCoroutine has set, and do not switch to
    // running.
    if (Animator* anim = hands(); anim && !isFinish) anim->SetInteger("Movement", 2);
    const float duration = User::instance ? User::instance->settings.moveDuration : 0;
    move = TweenMove(tweens, *transform(), end, duration);
  }
  move.SetEase(Ease::Linear).OnComplete([] {
    if (WaypointsManager::instance) WaypointsManager::instance->onMove = false;
  });
}

// Boss stages end the same way until the boss's own finish exists.
Routine Fighter::FinishCoroutine(Handle<Waypoint> waypoint) {
  // Set before Move is started, since Move reads it to choose the hands' animation.
  isFinish = true;
  Animator* anim = hands();
  if (anim) anim->SetInteger("Movement", 1);
  // Started on the level, not on the fighter, so stopping the fighter's routines does not stop the
  // hostages.
  if (Level* level = Level::instance.get()) level->StartRoutine(level->MoveHostages());
  if (anim) {
    anim->SetTrigger("finish");
    anim->SetTrigger("Idle");
  }
  // The last move runs beside this routine: the win is reported after the delay whether or not the
  // avatar has arrived. The handle is kept for SetPause.
  moveCoroutine = StartRoutine(Move(waypoint));
  co_await WaitForSecondsRealtime(kWinDelay);
  if (User::instance) User::instance->Finish(true);
}

void Fighter::SetPause(bool state) {
  // The base sets Cutscene, which also halts the target search and makes GetKilled do nothing.
  Player::SetPause(state);
  if (weaponHandler) weaponHandler->canThrow = !state;
  if (state) StopRoutine(moveCoroutine);
}

void Fighter::GetKilled() {
  if (dead || Cutscene) return;
  if (!User::instance) {
    LogWarning("Fighter \"{}\": killed without a game controller; ignored", gameObject()->name());
    return;
  }
  Handle<Fighter> self(this);
  // The fighter is marked dead inside the callback, not here, so opening the offer alone changes
  // nothing on it.
  User::instance->ShowRevive([self] {
    if (!self) return;
    self->target.Reset();
    self->dead = true;
    // Once detached, the hands are no longer carried along by their former parent.
    if (Animator* anim = self->hands()) anim->transform()->DetachFromParent(true);
    if (Handle<Follow> camera = self->userCamera()) {
      camera->Shake(0.3f, 1, 10, 0);
      // The camera's 0.3 s smoothing spreads the later jump in pitch, from 10 to -65 degrees, over
      // several frames. The heading is left alone.
      camera->rotationSmoothDamp = 0.3f;
      DelayedCall(
          self->engine()->tweens(), kDeathLookDelay,
          [camera] {
            if (camera) camera->eulerOffset.x = kDeathLookPitch;
          },
          true)
          .SetLink(self->gameObject());
    }
    self->OnFail();
  });
}

void Fighter::OnFail() {
  if (Animator* anim = hands()) anim->SetTrigger("fail");
  isFinish = true;
}

void Fighter::OnDisable() { engine()->tweens().KillAll(); }

}  // namespace kp
