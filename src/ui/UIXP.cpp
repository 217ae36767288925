/*
 * Shows the player's rank and fills its progress bar when points are earned. Initialize sets the
 * bar to a known state; SetXP then starts a routine that adds the points frame by frame, raising
 * the rank whenever the bar fills. The slider itself holds the current points, so without one the
 * routine ends early.
 */
#include "ui/UIXP.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/services/Haptics.h"
#include "platform/text/NumberText.h"
#include "platform/time/Clock.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "services/GameServices.h"

namespace kp {

namespace {
constexpr float kHapticInterval = 0.1f;  // seconds between light pulses while filling
}

// Grows by 300 per rank from 500: rank 0 needs 500, rank 1 needs 800, and from rank 15 on it stays
// at 5000.
float UIXP::Requirement(int rank) { return Mathf::Clamp(rank * 300.0f + 500.0f, 0.0f, 5000.0f); }

void UIXP::ShowRank() {
  if (currentLevelText) currentLevelText->text = ToText(currentRank);
  if (nextLevelText) nextLevelText->text = ToText(currentRank + 1);
}

void UIXP::ShowPoints() {
  if (!rankXPText || !slider) return;
  rankXPText->text = ToText(static_cast<int>(std::lround(slider->value()))) + "/" +
                     ToText(static_cast<int>(std::lround(slider->maxValue)));
}

void UIXP::Initialize(float myXP, int myRank) {
  currentRank = myRank;
  ShowRank();
  if (!slider) return;
  slider->maxValue = Requirement(currentRank);
  slider->SetValue(myXP);
  ShowPoints();
}

void UIXP::SetXP(float XP, float delay) {
  // Zero or negative points start no routine, so onLevelUP is not raised for them.
  if (XP > 0) StartRoutine(AddPoints(XP, delay));
}

Routine UIXP::AddPoints(float XP, float delay) {
  if (delay > 0) co_await WaitForSeconds(delay);
  // The speed scales with the award, so a large one takes as long to fill as a small one.
  const float speed = XP / kSecondsToFill;
  Haptics* haptics = nullptr;
  if (GameServices* services = GameServices::Of(*engine())) haptics = &services->haptics();
  float remaining = XP;
  float sincePulse = 0;
  while (remaining > 0) {
    co_await NextFrame();
    // Tested after every wait, as the slider may have gone meanwhile; onLevelUP is then not
    // raised.
    if (!slider) co_return;
    const float dt = time().deltaTime();
    // The last step is cut to what remains, so the steps add up to XP whatever the frame rate.
    const float step = std::min(dt * speed, remaining);
    remaining -= step;
    slider->SetValue(slider->value() + step);
    sincePulse += dt;
    if (sincePulse > kHapticInterval) {
      sincePulse = 0;
      if (haptics) haptics->Light();
    }
    ShowPoints();
    // Compared as rounded numbers, the way ShowPoints prints them: 799.6 of 800 reads as 800/800
    // and counts as full.
    if (std::lround(slider->value()) >= std::lround(Requirement(currentRank))) {
      slider->SetValue(0);
      ++currentRank;
      slider->maxValue = Requirement(currentRank);
      ShowRank();
      ShowPoints();
      if (haptics) haptics->Medium();
    }
  }
  // Raised once when the award is used up, whether or not a rank was gained.
  onLevelUP.Raise(currentRank, slider->value());
  ShowPoints();
}

void UIXP::Describe(FieldList<UIXP>& f) {
  f.Field("currentRank", &UIXP::currentRank)
      .Field("slider", &UIXP::slider)
      .Field("currentLevelText", &UIXP::currentLevelText)
      .Field("nextLevelText", &UIXP::nextLevelText)
      .Field("rankXPText", &UIXP::rankXPText);
}

}  // namespace kp
