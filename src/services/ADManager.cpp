/*
 * Freezes the game behind a countdown overlay and tells the caller whether it was watched to the
 * end. ShowRewardedAd hands a request to the live instance, where RunRewardedAd either answers on
 * the spot or saves the time scale, shows the overlay and keeps the callback. LateUpdate counts
 * down, and both a finished countdown and the skip button end in CloseVideo, which lifts the
 * freeze and answers. Awake has to build the overlay first, since a request without one is
 * refused.
 */
#include "services/ADManager.h"

#include <cmath>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/math/Color.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/services/Reachability.h"
#include "platform/time/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextAnchor.h"
#include "platform/ui/UiFactory.h"
#include "services/EventsManager.h"
#include "services/GameServices.h"
#include "services/SendEventADType.h"

namespace kp {

namespace {
// Above every screen of the game, so the video also takes every touch.
constexpr int kOverlaySortingOrder = 1000;
}  // namespace

void ADManager::Describe(FieldList<ADManager>& f) {
  f.Field("enableAds", &ADManager::enableAds)
      .Field("fillAvailable", &ADManager::fillAvailable)
      .Field("videoSeconds", &ADManager::videoSeconds);
}

void ADManager::Awake() {
  if (instance && instance != this) {
    // The manager of an earlier scene lives on; this copy came with a reload.
    scene()->Destroy(gameObject());
    return;
  }
  instance = this;
  if (!transform()->parent()) scene()->DontDestroyOnLoad(gameObject());
  BuildOverlay();
}

// A duplicate removed by Awake must leave the living manager's instance and time scale alone,
// hence the early return. If the real one goes while a video shows, the saved time scale is put
// back so the game does not stay frozen.
void ADManager::OnDestroy() {
  if (instance != this) return;
  if (isADPlaying) engine()->time().SetTimeScale(previousTimeScale_);
  instance.Reset();
}

// Without game services, the network counts as reachable, so videos can still be shown.
bool ADManager::IsReachable() const {
  GameServices* services = GameServices::Of(*engine());
  return !services || services->reachability().IsReachable();
}

// Takes the placement from RunnedADPlacment, which must be set before the call; without game
// services nothing is sent.
void ADManager::SendAdEvent(SendEventType eventType, const char* result) const {
  if (GameServices* services = GameServices::Of(*engine()))
    services->events().SendEvent_ads(eventType, SendEventADType::rewarded, RunnedADPlacment, result);
}

void ADManager::ShowRewardedAd(std::function<void(bool)> callback, std::string placement) {
  if (instance) {
    instance->RunRewardedAd(std::move(callback), std::move(placement));
    return;
  }
  if (callback) callback(true);
}

// With ads off, a video already running or none available, the callback is answered inside this
// call. Only a started video stores it for CloseVideo.
void ADManager::RunRewardedAd(std::function<void(bool)> callback, std::string placement) {
  if (!enableAds) {
    if (callback) callback(true);
    return;
  }
  // Tested before the fields below are written, so a second request leaves the running video's
  // placement, flags and callback intact.
  if (isADPlaying) {
    // One video at a time; the one on screen keeps its own caller.
    LogWarning("ADManager: a video for \"{}\" is on screen; \"{}\" gets none", RunnedADPlacment, placement);
    if (callback) callback(false);
    return;
  }
  RunnedADPlacment = std::move(placement);
  isEventFired = false;
  isRewardRecived = false;
  const bool reachable = IsReachable();
  if (!reachable || !fillAvailable || !overlay_) {
    LogInfo("ADManager: no rewarded video for \"{}\" ({})", RunnedADPlacment,
            !reachable ? "no network" : "none available");
    SendAdEvent(SendEventType::video_ads_available, "not_available");
    if (callback) callback(false);
    return;
  }
  rewardedCallback_ = std::move(callback);
  Clock& clock = engine()->time();
  // Saved before the freeze: if the game ran at 0.5, CloseVideo brings back 0.5, not 1.
  previousTimeScale_ = clock.timeScale();
  clock.SetTimeScale(0);
  isADPlaying = true;
  remaining_ = videoSeconds;
  overlay_->gameObject()->SetActive(true);
  if (countdown_) countdown_->text = std::to_string(static_cast<int>(std::ceil(remaining_)));
  SendAdEvent(SendEventType::video_ads_available, "success");
  SendAdEvent(SendEventType::video_ads_started, "start");
}

void ADManager::LateUpdate() {
  if (!isADPlaying) return;
  // Held here, after this frame's tweens: a slow motion still under way must not move the frozen game.
  engine()->time().SetTimeScale(0);
  // Unscaled time is needed because the time scale is 0; scaled time would stand still and the
  // video would never end.
  remaining_ -= time().unscaledDeltaTime();
  if (remaining_ <= 0) {
    CloseVideo(true);
    return;
  }
  // Rounded up, so 2.4 seconds left reads 3 and the last fraction of a second still reads 1.
  if (countdown_) countdown_->text = std::to_string(static_cast<int>(std::ceil(remaining_)));
}

void ADManager::CloseVideo(bool watched) {
  // A second close does nothing, so the callback is answered once per video.
  if (!isADPlaying) return;
  isADPlaying = false;
  remaining_ = 0;
  if (overlay_) overlay_->gameObject()->SetActive(false);
  // The game comes back before the caller hears, so the caller's own time scale wins.
  engine()->time().SetTimeScale(previousTimeScale_);
  isRewardRecived = watched;
  if (!isEventFired) {
    isEventFired = true;
    SendAdEvent(SendEventType::video_ads_watch, watched ? "watched" : "canceled");
  }
  // Taken out of the member before the call, because the callback may ask for another video
  // straight away and that request stores its own callback there; clearing the member afterwards
  // would wipe it.
  std::function<void(bool)> callback = std::move(rewardedCallback_);
  rewardedCallback_ = nullptr;
  if (callback) callback(watched);
}

void ADManager::BuildOverlay() {
  Scene& s = *scene();
  Canvas* canvas = UiFactory::CreateCanvas(s, "RewardedVideo");
  canvas->sortingOrder = kOverlaySortingOrder;
  SceneObject* root = canvas->gameObject();
  root->transform()->SetParent(transform(), false);
  auto* group = root->AddComponent<CanvasGroup>();

  Image* panel = UiFactory::CreateImage(s, "Panel", root->transform(), {}, {}, Color{0.05f, 0.05f, 0.08f, 0.96f});
  panel->rectTransform()->SetAnchors({0, 0}, {1, 1});
  panel->rectTransform()->SetSizeDelta({0, 0});

  Text* title = UiFactory::CreateText(s, "Title", root->transform(), {0, 260}, {900, 120}, "Rewarded video", 84);
  title->alignment = TextAnchor::MiddleCenter;
  title->color = Color::white;

  // The 3 is just the initial text; RunRewardedAd writes the real length at each start.
  Text* count = UiFactory::CreateText(s, "Countdown", root->transform(), {0, -40}, {600, 360}, "3", 300);
  count->alignment = TextAnchor::MiddleCenter;
  count->color = Color{1, 0.82f, 0.2f, 1};

  Button* skip = UiFactory::CreateButton(s, "Skip", root->transform(), {0, -520}, {360, 110}, "SKIP");
  Handle<ADManager> me(this);
  skip->onClick.Add([me] {
    if (me) me->CloseVideo(false);
  });

  overlay_ = group;
  countdown_ = count;
  root->SetActive(false);
}

}  // namespace kp
