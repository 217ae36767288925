#pragma once

#include "platform/event/Event.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Slider;
class Text;

// An experience bar that fills up rank by rank. Rank r needs
// clamp(r * 300 + 500, 0, 5000) points; the rank state lives on screen only.
class UIXP : public Component {
 public:
  // A row of an authored rank table.
  struct RanksData {
    float RankXP = 0;
    float RankXPBonus = 0;
    static void Describe(FieldList<RanksData>& f) {
      f.Field("RankXP", &RanksData::RankXP).Field("RankXPBonus", &RanksData::RankXPBonus);
    }
  };

  static constexpr float kSecondsToFill = 1.2f;  // whatever the amount added
  // Points rank `rank` needs.
  static float Requirement(int rank);

  int currentRank = 0;
  Event<int, float> onLevelUP;  // the rank and the points on the bar once an addition ended
  Handle<Slider> slider;
  Handle<Text> currentLevelText;
  Handle<Text> nextLevelText;
  Handle<Text> rankXPText;

  void Initialize(float myXP, int myRank);
  // Adds `XP` points over 1.2 s of frames after `delay` scaled seconds. Points
  // past a rank's requirement are lost when the rank is gained.
  void SetXP(float XP, float delay);

  static void Describe(FieldList<UIXP>& f);

 private:
  Routine AddPoints(float XP, float delay);
  void ShowRank();
  void ShowPoints();
};

}  // namespace kp
