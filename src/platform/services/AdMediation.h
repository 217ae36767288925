#pragma once

#include "platform/event/Event.h"
#include "platform/services/RewardedAd.h"

#include <string_view>

namespace kp {

// Whether the service must ask the player for consent. Ordered: a state below
// DoesNotApply means the question applies or is not yet settled.
enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };

struct AdMediationConfiguration {
  ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

// The ad-mediation service. Set the key, listen to onInitialized, then Initialize;
// ad units work once initialised. Events arrive on the main thread. The service
// keeps the player's consent itself, across runs.
class AdMediation {
 public:
  virtual ~AdMediation() = default;

  virtual void SetSdkKey(std::string_view key) = 0;
  // Raises onInitialized once, later (never from inside this call).
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;

  virtual bool HasUserConsent() const = 0;
  virtual void SetHasUserConsent(bool consent) = 0;

  virtual void ShowMediationDebugger() = 0;

  // The rewarded unit with this id, created on first use and owned by the service
  // (valid as long as the service).
  virtual RewardedAd& Rewarded(std::string_view adUnitId) = 0;

  Event<const AdMediationConfiguration&> onInitialized;
};

}  // namespace kp
