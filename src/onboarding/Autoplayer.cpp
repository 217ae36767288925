/*
 * Produces pointer presses and releases from the current game state. Produce is the per-frame
 * entry: it sends a pending release first, otherwise waits for nextActionAt_ and asks NextTap for
 * a point, which looks at the revive offer, the end screen, the start menu and finally the running
 * game, in that order. Follow hooks the User's events, which open and close the attempt records
 * that done() counts. The aimed_ flag carries the kind of the last tap from GameViewTap back to
 * Produce, which picks the next delay from it.
 */
#include "onboarding/Autoplayer.h"

#include "avatar/Fighter.h"
#include "avatar/WeaponHandler.h"
#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "core/User.h"
#include "level/Level.h"
#include "platform/scene/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"
#include "ui/UIFinish.h"
#include "ui/UIManager.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIReviveScreen.h"

namespace kp {

namespace {

// A player's pace: a second or so between taps at the game view, and a
// quicker one while an enemy is in view, bounded by the knife's reload.
constexpr float kMinTapInterval = 0.7f;
constexpr float kMaxTapInterval = 1.4f;
constexpr float kMinAimInterval = 0.3f;
constexpr float kMaxAimInterval = 0.55f;
// Buttons that pop in are tapped once they have settled.
constexpr float kSettleSeconds = 0.4f;
// An end screen is watched this long (its coins counted) before its button is pressed.
constexpr float kEndScreenSeconds = 2.0f;

bool Shown(const Component* component) {
  // Accepts null, so callers can pass an unset handle's pointer directly.
  return component && component->gameObject() && component->gameObject()->activeInHierarchy();
}

// The head's hit zone: the collider on the head layer among the enemy's parts.
const Collider* HeadOf(const Enemy& enemy) {
  for (const Collider* col : enemy.GetComponentsInChildren<Collider>())
    if (col->gameObject()->layer() == GameLayers::kEnemyHead) return col;
  return nullptr;
}

}  // namespace

Autoplayer::Autoplayer(Engine& engine, std::uint64_t seed, int attempts)
    : engine_(&engine), random_(seed), wanted_(attempts) {}

std::optional<Vec2> Autoplayer::Clickable(const Button* button) {
  if (!Shown(button) || !button->IsInteractable()) return std::nullopt;
  const RectTransform* rect = button->GetComponent<RectTransform>();
  if (!rect) return std::nullopt;
  // Popping buttons grow from nothing: wait until they are full size.
  if (button->transform()->localScale().x < 0.95f) return std::nullopt;
  return RectTransformUtility::ScreenCenterOf(*rect);
}

// Subscribes to one User. The handle captured by the start listener is checked before it is read,
// and the three scoped listeners are members, so a later call replaces the earlier subscriptions.
void Autoplayer::Follow(User& user) {
  followed_ = &user;
  Handle<User> handle(&user);
  onRun_ = user.onGameRunned.AddScoped([this, handle] {
    if (!handle) return;
    current_ = Attempt{};
    current_->stage = handle->currentStage;
    current_->levelName = handle->LevelName();
    startedAt_ = engine_->time().unscaledTime();
    // The revive choice is cleared per attempt, so each one gets its own coin toss.
    reviveChoice_ = -1;
  });
  onWin_ = user.onGameFinished.AddScoped([this] { EndAttempt(true); });
  onFail_ = user.onGameFailed.AddScoped([this] { EndAttempt(false); });
}

void Autoplayer::EndAttempt(bool won) {
  // An end without a recorded start is ignored, and so is a second end event for the same attempt,
  // because current_ is reset below.
  if (!current_) return;
  current_->won = won;
  current_->time = engine_->time().unscaledTime() - startedAt_;
  current_->kills = Level::instance ? Level::instance->countKillEnemy() : 0;
  finished_.push_back(*current_);
  current_.reset();
}

Vec3 Autoplayer::LeadForDrop(Vec3 eye, Vec3 target, float speed, Vec3 gravity) {
  if (speed <= 0) return target;
  const float flight = (target - eye).magnitude() / speed;
  // Subtracting gravity raises the point, since gravity points down. At distance 20 and speed 40
  // the flight takes 0.5 s, so a gravity of -10 on y lifts the aim by 0.5 * 10 * 0.25 = 1.25
  // units.
  return target - gravity * (0.5f * flight * flight);
}

std::optional<Vec2> Autoplayer::NearestHeadOnScreen(const Camera& camera, const std::vector<Enemy*>& enemies,
                                                    float shellSpeed, Vec3 gravity) {
  const Rect view = camera.pixelRect();
  const Vec3 eye = camera.transform()->position();
  const Collider* nearest = nullptr;
  float nearestDistance = 0;
  for (const Enemy* enemy : enemies) {
    if (enemy->dead || enemy->gameObject()->destroying()) continue;
    const Collider* head = HeadOf(*enemy);
    if (!head) continue;
    const Vec3 at = head->bounds().center;
    const Vec3 screen = camera.WorldToScreenPoint(at);
    // A point behind the camera can still project to coordinates inside the view, so depth is
    // tested as well. The upper edges are exclusive.
    if (screen.z <= 0 || screen.x < view.xMin() || screen.x >= view.xMax() || screen.y < view.yMin() ||
        screen.y >= view.yMax())
      continue;
    const float distance = (at - eye).magnitude();
    // On equal distances the enemy found first is kept.
    if (nearest && distance >= nearestDistance) continue;
    nearest = head;
    nearestDistance = distance;
  }
  if (!nearest) return std::nullopt;
  // The lead is applied in world space and only then projected, so the offset in pixels shrinks
  // with distance as perspective requires.
  const Vec3 screen = camera.WorldToScreenPoint(LeadForDrop(eye, nearest->bounds().center, shellSpeed, gravity));
  return Vec2{screen.x, screen.y};
}

std::optional<Vec2> Autoplayer::GameViewTap() {
  // The User is dereferenced without a test here; NextTap has already established that it exists.
  User* user = User::instance.get();
  const WeaponHandler* weapon = user->fighter ? user->fighter->weaponHandler.get() : nullptr;
  // Returning nothing leaves the timer in Produce untouched, so the throw is tried again on the
  // next frame. Without a fighter or weapon handler the tap is not held back.
  if (weapon && (!weapon->readyToThrow || !weapon->canThrow)) return std::nullopt;
  const Camera* camera = user->UIManager ? user->UIManager->mainCamera.get() : nullptr;
  if (camera) {
    // What is in the scene, as a player's eyes see it, whatever the level has counted.
    const PhysicsWorld* world = PhysicsWorld::Of(*engine_);
    const Vec3 gravity = world ? world->gravity() : Vec3{};
    if (const std::optional<Vec2> head = NearestHeadOnScreen(*camera, engine_->scene().FindObjectsOfType<Enemy>(),
                                                             user->settings.shellSpeed, gravity)) {
      aimed_ = true;
      return Vec2{head->x + random_.Range(-kAimErrorPixels, kAimErrorPixels),
                  head->y + random_.Range(-kAimErrorPixels, kAimErrorPixels)};
    }
  }
  // Into the game view, below the top bar and above the bottom of the screen.
  const Screen screen = Screen::Of(*engine_);
  // On a 1000 by 2000 screen this gives x from 200 to 800 and y from 600 to 1500.
  return Vec2{random_.Range(0.2f, 0.8f) * static_cast<float>(screen.width),
              random_.Range(0.3f, 0.75f) * static_cast<float>(screen.height)};
}

std::optional<Vec2> Autoplayer::NextTap() {
  User* user = User::instance.get();
  kp::UIManager* ui = user ? user->UIManager.get() : nullptr;
  // Cleared on every call so that a menu tap or an idle tap does not inherit the pace of an
  // earlier aimed one.
  aimed_ = false;
  if (!user || !ui) return std::nullopt;

  if (UIReviveScreen* revive = ui->reviveScreen.get(); Shown(revive)) {
    // Tossed once and remembered, since this runs every frame while the offer is up and a fresh
    // toss each time would change the decision.
    if (reviveChoice_ < 0) reviveChoice_ = random_.Range(0, 2);
    if (reviveChoice_ == 1 && revive->reviveButton) {
      if (auto at = Clickable(revive->reviveButton->GetComponent<Button>())) return at;
    }
    // Reached by choice 0, and also by choice 1 when the revive button is absent or not clickable
    // at the moment.
    if (revive->noThanks) {
      if (auto at = Clickable(revive->noThanks->GetComponent<Button>())) return at;
    }
    return std::nullopt;
  }
  if (UIFinish* finish = ui->finishModule.get(); Shown(finish)) {
    const double now = engine_->time().unscaledTime();
    // The first call that sees the screen starts the clock: seen at 10.0 s, the button is not
    // tapped before 12.0 s.
    if (endScreenSince_ < 0) endScreenSince_ = now;
    if (now - endScreenSince_ < kEndScreenSeconds) return std::nullopt;
    if (finish->winScreen && finish->winScreen->activeInHierarchy() && finish->winButton)
      return Clickable(finish->winButton.get());
    if (finish->failScreen && finish->failScreen->activeInHierarchy() && finish->loseButton)
      return Clickable(finish->loseButton.get());
    return std::nullopt;
  }
  // With the end screen gone the clock is rearmed, so the next one gets its full wait.
  endScreenSince_ = -1;
  if (!user->gameIsRunning && !user->gameIsPaused && ui->startMenu && Shown(ui->startMenu.get()) &&
      ui->startMenu->interactable) {
    for (Button* button : ui->startMenu->GetComponentsInChildren<Button>())
      if (button->gameObject()->name() == "StartButton")
        if (auto at = Clickable(button)) return at;
    return std::nullopt;
  }
  if (user->gameIsRunning) return GameViewTap();
  return std::nullopt;
}

void Autoplayer::Produce(int64_t /*frame*/, std::vector<InputEvent>& events) {
  if (User* user = User::instance.get(); user && !followed_) Follow(*user);
  // The release comes before the done() test, so a press made just before the last attempt ended
  // is still let go.
  if (releaseAt_) {
    events.push_back(InputEvent::Pointer(false, *releaseAt_));
    releaseAt_.reset();
    return;
  }
  if (done()) return;
  const double now = engine_->time().unscaledTime();
  if (now < nextActionAt_) return;
  const std::optional<Vec2> at = NextTap();
  if (!at) return;
  events.push_back(InputEvent::Pointer(true, *at));
  // The release reuses the exact press position, so the pair reads as a tap and not as a drag.
  releaseAt_ = *at;
  const bool playing = User::instance && User::instance->gameIsRunning;
  // From now = 5.0, the next action comes at 5.4 outside play, between 5.3 and 5.55 after an aimed
  // tap, and between 5.7 and 6.4 after an idle one.
  nextActionAt_ = now + (!playing ? kSettleSeconds
                         : aimed_ ? random_.Range(kMinAimInterval, kMaxAimInterval)
                                  : random_.Range(kMinTapInterval, kMaxTapInterval));
}

}  // namespace kp
