#pragma once

#include <string>

#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Text;

// Screen effects shared by every screen. For now: the text counter.
class UIEffects : public Component {
 public:
  static inline Handle<UIEffects> instance;

  // Counts `text` from `from` to `to` over `duration` scaled seconds, showing
  // prefix + the number + suffix; the first frame shows `from`, the last `to`
  // (a duration <= 0 shows `to` at once). Runs on the live UIEffects, else on
  // the text itself; stops early when the text is destroyed. Null text: nothing.
  static RoutineHandle TextCounter(Text* text, int from, int to, float duration, std::string prefix = {},
                                   std::string suffix = {});
  // The counter's routine, for callers that start or await it themselves.
  static Routine TextCounterCoroutine(Handle<Text> text, int from, int to, float duration, std::string prefix,
                                      std::string suffix);

  void Awake() override;
  void OnDestroy() override;

  static void Describe(FieldList<UIEffects>&) {}
};

}  // namespace kp
