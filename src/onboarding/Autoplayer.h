#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/event/ScopedListener.h"
#include "platform/input/InputSource.h"
#include "platform/math/Random.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Handle.h"

namespace kp {

class Button;
class Camera;
class Enemy;
class Engine;
class User;

// The built-in player: drives the real pointer the way a player would. It taps
// the start control; while an attempt runs it throws at the head of the nearest
// enemy in view (a few pixels off, as a thumb is, and above it by the knife's
// drop over that distance, as a player learns to lead) whenever a knife is in the
// hand, and taps about the game view at a slower pace when no enemy is in view;
// it takes the revive offer's video or "no thanks" by a seeded coin, and presses
// the win or lose button to go on. It keeps a record of every attempt it saw end.
class Autoplayer final : public InputSource {
 public:
  struct Attempt {
    int stage = 0;           // the stored stage counter when the attempt started
    std::string levelName;   // stage_7_city
    bool won = false;
    double time = 0;         // real seconds from the start control to the end
    int kills = 0;
  };

  // Plays until `attempts` attempts have ended (then done()).
  Autoplayer(Engine& engine, std::uint64_t seed, int attempts);

  void Produce(int64_t frame, std::vector<InputEvent>& events) override;

  // How far (pixels, along each screen axis) an aimed tap may land from the head.
  static constexpr float kAimErrorPixels = 3.0f;

  // The screen point of the head of the living one of `enemies` nearest to
  // `camera` among those in its view (in front of it and inside the screen),
  // raised by the drop of a knife thrown at `shellSpeed` under `gravity` over the
  // distance to it; a speed of 0 aims at the head itself.
  static std::optional<Vec2> NearestHeadOnScreen(const Camera& camera, const std::vector<Enemy*>& enemies,
                                                 float shellSpeed = 0, Vec3 gravity = {});

  // Where to aim from `eye` so that a knife flying straight at `speed` and
  // falling under `gravity` crosses `target`: above it by 0.5*g*t^2, t the time
  // of flight over the distance.
  static Vec3 LeadForDrop(Vec3 eye, Vec3 target, float speed, Vec3 gravity);

  const std::vector<Attempt>& attempts() const { return finished_; }
  bool done() const { return static_cast<int>(finished_.size()) >= wanted_; }

 private:
  void Follow(User& user);
  void EndAttempt(bool won);
  // The control to tap now, if any: a screen point.
  std::optional<Vec2> NextTap();
  // While an attempt runs: the aimed or the idle tap, once a knife is in the hand.
  std::optional<Vec2> GameViewTap();
  static std::optional<Vec2> Clickable(const Button* button);

  Engine* engine_;
  Random random_;
  int wanted_;
  std::vector<Attempt> finished_;
  std::optional<Attempt> current_;
  double startedAt_ = 0;
  Handle<User> followed_;  // empty once the scene reloads, so the next User is followed
  ScopedListener onRun_, onWin_, onFail_;
  std::optional<Vec2> releaseAt_;   // a press waiting for its release next frame
  double nextActionAt_ = 0;         // real seconds
  bool aimed_ = false;              // the last tap went at a head
  double endScreenSince_ = -1;      // real seconds; -1 while no end screen is up
  int reviveChoice_ = -1;           // -1 undecided, 0 "no thanks", 1 the video
};

}  // namespace kp
