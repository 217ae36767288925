/*
 * Animates a number in a text label with a coroutine that rewrites the label once per frame.
 * TextCounter picks the component that hosts the routine, preferring the shared instance that
 * Awake sets and OnDestroy clears.
 */
#include "ui/UIEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/text/NumberText.h"
#include "platform/time/Clock.h"
#include "platform/ui/Text.h"

namespace kp {

void UIEffects::Awake() {
  if (instance && instance.get() != this)
    LogWarning("{}: a second UIEffects; the newer one serves", gameObject()->name());
  instance = this;
}

void UIEffects::OnDestroy() {
  // An older duplicate destroyed late must not clear the newer one's registration.
  if (instance.get() == this) instance.Reset();
}

RoutineHandle UIEffects::TextCounter(Text* text, int from, int to, float duration, std::string prefix,
                                     std::string suffix) {
  if (!text) return {};
  Component* owner = instance ? static_cast<Component*>(instance.get()) : text;
  return owner->StartRoutine(
      TextCounterCoroutine(Handle<Text>(text), from, to, duration, std::move(prefix), std::move(suffix)));
}

Routine UIEffects::TextCounterCoroutine(Handle<Text> text, int from, int to, float duration, std::string prefix,
                                        std::string suffix) {
  // Starting at 1 also keeps a zero duration away from the division below.
  float t = duration > 0 ? 0.0f : 1.0f;
  for (;;) {
    Text* label = text.get();
    if (!label) co_return;
    const double shown = from + (static_cast<double>(to) - from) * std::min(t, 1.0f);
    label->text = prefix + ToText(static_cast<int>(std::lround(shown))) + suffix;  // halves away from zero
    if (t >= 1) co_return;
    co_await NextFrame();
    // The label may have been destroyed during the wait.
    if (!text) co_return;
    t += text->time().deltaTime() / duration;
  }
}

}  // namespace kp
