/*
 * Turns a count of won stages into a league and a position in it, and draws that on a strip of
 * points. Locate does the arithmetic without touching any member; CalculateLeagues stores its
 * result, and InitializeUI runs that before painting points, key marks, pictures and caption.
 * ProgressTo relies on the stored `level`, so it does nothing until a calculation has set it.
 * Pulse starts endless tweens, which StopPulse must end before a point gets another look.
 */
#include "ui/UILeaguesProgress.h"

#include <algorithm>

#include "platform/assets/Assets.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/text/NumberText.h"
#include "platform/tween/DelayedCall.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAssets.h"
#include "ui/UiTweens.h"

namespace kp {

namespace {

// Positions (0-based) after which a key mark shows: the 6th, 11th and 15th point.
constexpr int kKeyPositions[] = {5, 10, 14};
// A 1-based position, compared with `level`.
constexpr int kBossLevel = 10;
constexpr Vec2 kLabelOffset{0, 25};

// A point's parent is what gets hidden and scaled, while colour and sprite change on the point
// itself.
Transform* ParentOf(const Image& point) { return point.transform()->parent(); }

}  // namespace

// Subtracts whole leagues until the rest fits in one. With sizes {5, 10} and currentLevel 17, n
// goes 18, 13, 3: league 2, level 3, size 10. A negative stage counts as 0.
UILeaguesProgress::Place UILeaguesProgress::Locate(const std::vector<int>& stagesInLeague, int currentLevel) {
  auto size = [&](size_t i) {
    if (stagesInLeague.empty()) return kDefaultLeagueSize;
    // A size of at least 1 makes n shrink on each pass, so the loop below ends.
    return std::max(1, stagesInLeague[std::min(i, stagesInLeague.size() - 1)]);
  };
  Place place;
  int n = std::max(currentLevel, 0) + 1;
  size_t i = 0;
  while (n > size(i)) {
    ++place.league;
    n -= size(i);
    // On the last listed size the index stays put, which repeats that size for all later leagues.
    if (i + 1 < stagesInLeague.size()) ++i;
  }
  place.level = n;
  place.leagueSize = size(i);
  return place;
}

// Only warns: the table stays as authored, and Locate applies the fallbacks each time it reads it.
void UILeaguesProgress::Awake() {
  if (stagesInLeague.empty())
    LogWarning("{}: UILeaguesProgress.stagesInLeague is empty; leagues of {} stages", gameObject()->name(),
               kDefaultLeagueSize);
  for (int s : stagesInLeague)
    if (s < 1) LogWarning("{}: UILeaguesProgress.stagesInLeague has a size {}; taken as 1", gameObject()->name(), s);
}

void UILeaguesProgress::CalculateLeagues(int currentLevel) {
  const Place place = Locate(stagesInLeague, currentLevel);
  league = place.league;
  level = place.level;
  // The 0-based index of the league's first stage: for currentLevel 17 at level 3 it is 15, and a
  // league of 10 then lists 15 to 24.
  const int first = std::max(currentLevel, 0) + 1 - level;
  LevelNumbersInCurrentLeague.clear();
  for (int k = 0; k < place.leagueSize; ++k) LevelNumbersInCurrentLeague.push_back(first + k);

  for (size_t p = 0; p < levelsPointsFill.size(); ++p) {
    if (!levelsPointsFill[p]) continue;
    if (Transform* parent = ParentOf(*levelsPointsFill[p]))
      parent->gameObject()->SetActive(static_cast<int>(p) < place.leagueSize);
  }
  if (static_cast<int>(levelsPointsFill.size()) < place.leagueSize)
    LogWarning("{}: league of {} stages but {} points on the strip", gameObject()->name(), place.leagueSize,
               levelsPointsFill.size());

  // Wraps the league onto the pictures: league 7 with 3 pictures gives loops 2 and league 1. Place
  // keeps the unwrapped number, the member does not.
  loops = 0;
  const int pictures = static_cast<int>(stageSkins.size());
  if (pictures > 0 && league >= pictures) {
    loops = league / pictures;
    league -= loops * pictures;
  }
}

int UILeaguesProgress::GetLevelInLeague(int stage) const { return Locate(stagesInLeague, stage).level; }

void UILeaguesProgress::InitializeUI(int currentLevel) {
  for (const Handle<Image>& point : levelsPointsFill)
    if (point) point->color = Color{1, 1, 1, 0};
  // On a repeated call the old current point still pulses; it is stopped before the new state is
  // painted.
  if (Image* previous = currentLevelImage.get()) {
    previous->sprite = completeSprite;
    StopPulse(*previous);
  }
  currentLevelImage.Reset();

  CalculateLeagues(currentLevel);

  if (!stageSkins.empty()) {
    const size_t here = static_cast<size_t>(league) % stageSkins.size();
    if (currentSkin) currentSkin->sprite = stageSkins[here];
    // The picture after the last one is the first again.
    if (nextSkin) nextSkin->sprite = stageSkins[(here + 1) % stageSkins.size()];
  }

  for (const Handle<Image>& key : keysDone)
    if (key) key->transform()->SetLocalScale(Vec3::zero);
  // A league may have more stages than the strip has points, so the count is capped to stay inside
  // the list.
  const int shown = std::min<int>(level, static_cast<int>(levelsPointsFill.size()));
  for (int p = 0; p < shown; ++p) {
    if (levelsPointsFill[p]) levelsPointsFill[p]->color = Color::white;
    // Here the key positions are compared with a 0-based index: the mark for 5 shows from level 6
    // on, once the fifth stage is won.
    for (size_t k = 0; k < std::size(kKeyPositions); ++k)
      if (p == kKeyPositions[k] && k < keysDone.size() && keysDone[k])
        keysDone[k]->transform()->SetLocalScale(Vec3::one);
  }

  if (level - 1 < static_cast<int>(levelsPointsFill.size()))
    if (Image* current = levelsPointsFill[level - 1].get()) {
      current->sprite = currentSprite;
      // The fade swings between its starting alpha and 1, so this sets the dim end of the pulse.
      current->color.a = 0.5f;
      Pulse(*current, 0.3f, false);
      currentLevelImage = current;
    }

  ShowLevelCaption(currentLevel);
}

void UILeaguesProgress::ShowLevelCaption(int currentLevel) {
  // The authored text is read once, before it is first overwritten; reading it again would take
  // the old number as part of the prefix.
  if (levelText && !prefixRead_) {
    levelTextPrefix_ = levelText->text;
    prefixRead_ = true;
  }
  const bool boss = level == kBossLevel;
  if (levelText) {
    levelText->gameObject()->SetActive(!boss);
    if (!boss) levelText->text = levelTextPrefix_ + ToText(currentLevel + 1);
  }
  if (bossLevelText) bossLevelText->gameObject()->SetActive(boss);
}

void UILeaguesProgress::Pulse(Image& point, float duration, bool easeInOut) {
  TweenManager& tweens = engine()->tweens();
  TweenFade(tweens, point, 1, duration).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).SetLink(this);
  if (Transform* parent = ParentOf(point))
    TweenScale(tweens, *parent, 1.1f, duration)
        .SetEase(easeInOut ? Ease::InOutSine : Ease::OutSine)
        .SetLoops(-1, LoopType::Yoyo)
        .SetLink(this);
}

// Killing the tweens leaves the parent at whatever scale it had reached, hence the reset to one.
void UILeaguesProgress::StopPulse(Image& point) {
  TweenManager& tweens = engine()->tweens();
  tweens.Kill(&point);
  if (Transform* parent = ParentOf(point)) {
    tweens.Kill(parent);
    parent->SetLocalScale(Vec3::one);
  }
}

// Plays the win of the stage at `level` without changing `level` itself, which therefore also
// serves as the 0-based index of the next point.
void UILeaguesProgress::ProgressTo() {
  const int index = level - 1;
  if (index < 0 || index >= static_cast<int>(levelsPointsFill.size()) || !levelsPointsFill[index]) return;
  TweenManager& tweens = engine()->tweens();
  Image& point = *levelsPointsFill[index];
  // The endless fade has to go first, or it would compete with the completion fade on the same
  // image.
  StopPulse(point);
  point.sprite = completeSprite;
  point.color = Color{1, 1, 1, 0};
  TweenFade(tweens, point, 1, 0.35f).SetDelay(0.5f).SetLink(this);

  // Compared with the 1-based level here: winning level 5 pops the mark that InitializeUI shows
  // from level 6.
  for (size_t k = 0; k < std::size(kKeyPositions); ++k)
    if (level == kKeyPositions[k] && k < keysDone.size() && keysDone[k])
      TweenScale(tweens, *keysDone[k]->transform(), 1, 0.4f).SetEase(Ease::OutBack).SetDelay(0.5f).SetLink(this);

  // The last stage of a league, or of the strip, has no next point to light.
  const bool another = level < static_cast<int>(LevelNumbersInCurrentLeague.size()) &&
                       level < static_cast<int>(levelsPointsFill.size()) && levelsPointsFill[level];
  if (!another) return;
  // The delay of 1 lets the completion fade finish first, at 0.5 + 0.35 = 0.85.
  DelayedCall(
      tweens, 1,
      [this] {
        // Bounds and handle are tested again because the strip may have changed during the delay.
        if (level >= static_cast<int>(levelsPointsFill.size())) return;
        Image* next = levelsPointsFill[level].get();
        if (!next) return;
        next->sprite = currentSprite;
        Pulse(*next, 0.6f, true);
        currentLevelImage = next;
      },
      true)
      .SetLink(this);
}

// Checks label, point and assets before copying, so a failed check leaves no stray object in the
// scene.
RectTransform* UILeaguesProgress::ShowLabelAt(int labelID, int position) {
  if (labelID < 0 || labelID >= static_cast<int>(labels.size()) || !labels[labelID]) {
    LogWarning("{}: no label {} to show", gameObject()->name(), labelID);
    return nullptr;
  }
  const int index = position - 1;
  Image* point = index >= 0 && index < static_cast<int>(levelsPointsFill.size()) ? levelsPointsFill[index].get()
                                                                                  : nullptr;
  Transform* slot = point ? ParentOf(*point) : nullptr;
  Transform* strip = slot ? slot->parent() : nullptr;
  if (!strip) {
    LogWarning("{}: no point at position {} to put a label on", gameObject()->name(), position);
    return nullptr;
  }
  Assets* assets = Assets::Of(*engine());
  if (!assets) {
    LogWarning("{}: no assets to copy label {} with", gameObject()->name(), labelID);
    return nullptr;
  }
  SceneObject* copy = assets->Instantiate(*scene(), *labels[labelID]->gameObject(), strip);
  if (!copy) return nullptr;
  // Lays the strip out now, so that the slot position read below is current.
  if (layout)
    if (RectTransform* stripRect = RectTransform::Of(layout->gameObject()))
      LayoutRebuilder::ForceRebuildLayoutImmediate(stripRect);
  copy->SetActive(true);
  RectTransform* rect = RectTransform::Of(copy);
  const RectTransform* slotRect = RectTransform::Of(slot->gameObject());
  if (rect && slotRect) {
    // The slot's anchors, so that its anchored position means the same for the label.
    rect->SetAnchors(slotRect->anchorMin(), slotRect->anchorMax());
    rect->SetAnchoredPosition(slotRect->anchoredPosition() + kLabelOffset);
  }
  return rect;
}

// The members set by CalculateLeagues are left out, since they are derived from the stage and not
// authored.
void UILeaguesProgress::Describe(FieldList<UILeaguesProgress>& f) {
  f.Field("levelsPointsFill", &UILeaguesProgress::levelsPointsFill)
      .Field("keysDone", &UILeaguesProgress::keysDone)
      .Field("labels", &UILeaguesProgress::labels)
      .Field("levelText", &UILeaguesProgress::levelText)
      .Field("bossLevelText", &UILeaguesProgress::bossLevelText)
      .Field("layout", &UILeaguesProgress::layout)
      .Field("stagesInLeague", &UILeaguesProgress::stagesInLeague)
      .Field("currentSprite", &UILeaguesProgress::currentSprite)
      .Field("completeSprite", &UILeaguesProgress::completeSprite)
      .Field("currentSkin", &UILeaguesProgress::currentSkin)
      .Field("nextSkin", &UILeaguesProgress::nextSkin)
      .Field("stageSkins", &UILeaguesProgress::stageSkins)
      .Method("ProgressTo", &UILeaguesProgress::ProgressTo);
}

}  // namespace kp
