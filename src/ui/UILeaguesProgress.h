#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"

namespace kp {

class Image;
class LayoutGroup;
class RectTransform;
struct Sprite;
class Text;

// The start menu's strip of the current league: one point per stage, key marks
// after the 5th, 10th and 14th, the pictures of this and the next league and
// the level caption. It also works out which league and which position in it
// a stage index falls on (`league` picks the stage pack, `level` 10 is the
// boss stage).
class UILeaguesProgress : public Component {
 public:
  // Where a 0-based stage index falls, leagues counted without wrapping.
  struct Place {
    int league = 0;      // 0-based
    int level = 1;       // 1-based position in the league
    int leagueSize = 0;  // stages in that league
  };
  // Used for a league table that lists no sizes.
  static constexpr int kDefaultLeagueSize = 10;
  // `stagesInLeague`: sizes in order, the last repeating; sizes below 1 count as 1.
  static Place Locate(const std::vector<int>& stagesInLeague, int currentLevel);

  // --- Authored. ---
  std::vector<Handle<Image>> levelsPointsFill;  // one per position, each inside its own parent
  std::vector<Handle<Image>> keysDone;          // the three key marks
  std::vector<Handle<RectTransform>> labels;    // label templates; 0 marks a booster stage
  Handle<Text> levelText;                       // its authored text is the caption's prefix
  Handle<Text> bossLevelText;
  Handle<LayoutGroup> layout;  // the strip
  std::vector<int> stagesInLeague;
  std::shared_ptr<Sprite> currentSprite;
  std::shared_ptr<Sprite> completeSprite;
  Handle<Image> currentSkin;
  Handle<Image> nextSkin;
  std::vector<std::shared_ptr<Sprite>> stageSkins;  // one picture per league; leagues wrap round them

  // --- Computed by CalculateLeagues. ---
  int loops = 0;   // times the leagues wrapped round stageSkins
  int league = 0;  // 0 .. stageSkins size - 1 (unwrapped without pictures)
  int level = 0;   // 1-based position of the stage in its league
  std::vector<int> LevelNumbersInCurrentLeague;  // the league's 0-based stage indexes
  Handle<Image> currentLevelImage;               // the point animated as current

  // Called once per scene with the stages won, before the stage is picked.
  void InitializeUI(int currentLevel);
  void CalculateLeagues(int currentLevel);
  // Marks the current point completed and moves the "current" pulse to the next.
  void ProgressTo();
  // A copy of labels[labelID] placed above the point of 1-based position
  // `level`; null (with a warning) when either does not exist.
  RectTransform* ShowLabelAt(int labelID, int level);
  // The 1-based position of the 0-based stage index in its league.
  int GetLevelInLeague(int level) const;

  void Awake() override;

  static void Describe(FieldList<UILeaguesProgress>& f);

 private:
  void Pulse(Image& point, float duration, bool easeInOut);
  void StopPulse(Image& point);
  void ShowLevelCaption(int currentLevel);

  std::string levelTextPrefix_;
  bool prefixRead_ = false;
};

}  // namespace kp
