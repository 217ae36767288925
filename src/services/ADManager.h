#pragma once

#include <functional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "services/SendEventType.h"

namespace kp {

class CanvasGroup;
class Text;

// The game's gateway to rewarded videos. On the desktop there is no ad network:
// a "video" is a full-screen overlay counting down for `videoSeconds` of real
// time, with a skip control that counts as closing it early. While it shows the
// game is frozen (time scale held at 0) and `isADPlaying` is set.
//
// Lives across scene loads (its object, when a root, is kept); a second
// manager created later removes itself. Every answer arrives on the main
// thread, possibly from inside the request.
class ADManager : public Component {
 public:
  static inline Handle<ADManager> instance;

  bool enableAds = true;       // off: every request is granted at once, unreported
  bool fillAvailable = true;   // a video is ready to show (off: every request fails)
  float videoSeconds = 3;      // real seconds of one video

  bool isADPlaying = false;
  bool isEventFired = false;     // the closing analytics event of this video went out
  bool isRewardRecived = false;  // this video paid out
  std::string RunnedADPlacment;  // placement of the current video

  // Asks for a video at `placement` ("revive_screen", "revive", ...): `callback`
  // gets true once it was watched, false when none could be shown or it was
  // skipped. Without a manager the request is granted at once.
  static void ShowRewardedAd(std::function<void(bool)> callback, std::string placement);
  void RunRewardedAd(std::function<void(bool)> callback, std::string placement);
  // Ends the video on screen: watched (true) or closed early (false).
  void CloseVideo(bool watched);

  // Real seconds left of the video on screen.
  float remainingSeconds() const { return remaining_; }

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

  static void Describe(FieldList<ADManager>& f);

 private:
  void BuildOverlay();
  void SendAdEvent(SendEventType eventType, const char* result) const;
  bool IsReachable() const;

  std::function<void(bool)> rewardedCallback_;
  float remaining_ = 0;
  float previousTimeScale_ = 1;
  Handle<CanvasGroup> overlay_;
  Handle<Text> countdown_;
};

}  // namespace kp
