#pragma once

#include "platform/engine/EngineSystem.h"

namespace kp {

class Analytics;
class Engine;
class EventsManager;
class Haptics;
class Reachability;

// The outside services the game's components reach: haptics, analytics (through
// the event catalogue) and network reachability. Whoever builds the engine (the
// application, the test harness) owns the services and adds this to the engine's
// systems for as long as they live. Main thread only.
class GameServices final : public EngineSystem {
 public:
  GameServices(Haptics& haptics, EventsManager& events, Reachability& reachability)
      : haptics_(&haptics), events_(&events), reachability_(&reachability) {}

  // The services added to `engine`, or null (a bare engine in a unit test).
  static GameServices* Of(const Engine& engine);

  Haptics& haptics() const { return *haptics_; }
  EventsManager& events() const { return *events_; }
  Reachability& reachability() const { return *reachability_; }

 private:
  Haptics* haptics_;
  EventsManager* events_;
  Reachability* reachability_;
};

}  // namespace kp
