#pragma once

#include "platform/event/Event.h"

#include <string>
#include <string_view>

namespace kp {

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label;
  int amount = 0;
};

// One rewarded-video ad unit of the mediation service. Its events are raised on the
// main thread, never from inside the call that caused them (a listener may call
// Load or Show again).
//
// Life of one video: Load → onLoaded (IsReady() turns true) or onLoadFailed;
// Show → the video plays → onClicked (optional, any time), onReceivedReward (when
// watched far enough), then onHidden when it closes; IsReady() is false from Show
// until the next onLoaded. Show while not ready raises onDisplayFailed.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;

  virtual const std::string& AdUnitId() const = 0;
  // Starts loading the next video; does nothing while one is loading or ready.
  virtual void Load() = 0;
  virtual bool IsReady() const = 0;
  // `placement` names where in the game the video was offered, for the service's
  // reports.
  virtual void Show(std::string_view placement) = 0;

  Event<> onLoaded;
  Event<const AdError&> onLoadFailed;
  Event<const AdError&> onDisplayFailed;
  Event<> onClicked;
  Event<> onHidden;
  Event<const AdReward&> onReceivedReward;
};

}  // namespace kp
