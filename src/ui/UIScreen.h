#pragma once

#include "platform/event/Event.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class CanvasGroup;
class UIManager;

// Base of every full screen. A screen is shown exactly when its object is
// active; Show and Hide fade its group in real time (0.3 s), so screens work
// while the game is paused.
class UIScreen : public Component {
 public:
  Handle<CanvasGroup> canvas;  // the screen's group (authored)
  Event<> onScreenClose;       // a hide finished

  virtual void Show();
  virtual void Hide();
  virtual void Reset() {}

  // The game controller's screen manager, or null.
  kp::UIManager* manager() const;

  static void Describe(FieldList<UIScreen>& f);
};

}  // namespace kp
