#pragma once

#include "platform/event/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/tween/Tween.h"

namespace kp {

class Button;
class CanvasGroup;
class Image;
class Text;
class UIPerfectButton;

// The offer to continue a lost attempt for a rewarded video: once per attempt
// (the scene reloads for each), only with a network connection, with a six
// second countdown ring and a seven second timeout. Its timers run in real
// time because the world is frozen while it shows. The screen is shown exactly
// when its object is active.
class UIReviveScreen : public Component {
 public:
  Handle<CanvasGroup> group;  // the whole screen
  Handle<Image> blackout;     // dimming behind it
  Handle<Image> counterProgressLine;    // the countdown ring (filled image)
  Handle<Image> counterProgressCenter;  // its centre (filled image)
  Handle<Text> header;
  Handle<Text> noThanks;  // decline control: a text with a Button on its object
  Handle<UIPerfectButton> reviveButton;

  // Run when the loss becomes final; the game controller adds to it or clears
  // it. Each callback runs at most once: the list is emptied when it is raised
  // and when a revive is granted.
  Event<> onReviveFailed;
  bool reviveSucceed = false;  // a revive was granted in this scene
  int revivesCount = 0;        // revives granted in this scene
  Tween closeTween;            // the pending timeout

  // Opens the offer, or, when no revive can be offered, makes the loss final at once.
  void ShowReviveScreen();
  // No revive granted yet and the network is reachable.
  bool isReviveReady() const;
  // Bound to the video button.
  void Revive_Watch();
  // The video's result.
  void Revive_Callback(bool success);
  // `gameOver` makes the loss final (the fail screen shows at once); bound to
  // the decline control with true.
  void CloseReviveScreen(bool gameOver);
  // The countdown centre and the video button back to scale 1.
  void Reset();
  // The Button on the decline control's object, or null.
  Button* noThanksButton() const;

  void OnDestroy() override;

  static void Describe(FieldList<UIReviveScreen>& f);

 private:
  bool IsReachable() const;
  void FailFinally();
  void KillTimers();

  Tween unlockTween_;  // unlocks the decline control after 3 s
};

}  // namespace kp
