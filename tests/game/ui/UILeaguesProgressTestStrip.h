/*
 * Builds a complete leagues strip from bare scene objects and returns its component with
 * references, pictures and league sizes filled in. The scene owns the objects, so the returned
 * pointer is good only as long as they live. InitializeUI is not called here; a test does that, or
 * sets the fields itself, after changing what it needs.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UILeaguesProgress.h"

namespace kp::test {

// The name lets a test tell which league's picture is shown, while each call makes a separate
// sprite that can be compared by pointer.
inline std::shared_ptr<Sprite> TestSprite(Color color, const std::string& name) {
  auto sprite = Sprite::FromTexture(std::make_shared<Texture>(2, 2, color));
  sprite->name = name;
  return sprite;
}

// A leagues strip as the start menu has it: `points` slots in a row, each
// holding its point; three key marks; an inactive label template kept out of
// the row's layout; the two captions; three league pictures; sizes 10, 15, 20.
inline UILeaguesProgress* MakeStrip(Scene& scene, int points = 20) {
  // Gives each object a RectTransform at once, which the GetComponent calls below rely on.
  auto rect = [&](const std::string& name, Transform* parent) {
    SceneObject* o = scene.CreateObject(name, parent);
    o->AddComponent<RectTransform>();
    return o;
  };
  SceneObject* root = rect("Leagues", nullptr);
  root->GetComponent<RectTransform>()->SetSizeDelta({1000, 300});
  auto* progress = root->AddComponent<UILeaguesProgress>();
  SceneObject* strip = rect("Strip", root->transform());
  strip->GetComponent<RectTransform>()->SetSizeDelta({1000, 60});
  auto* row = strip->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 10;
  // With these three off, the row places the slots but leaves them at their own 40 by 40 size.
  row->childForceExpandWidth = false;
  row->childControlWidth = false;
  row->childControlHeight = false;
  progress->layout = row;
  for (int p = 0; p < points; ++p) {
    SceneObject* slot = rect("Slot" + std::to_string(p + 1), strip->transform());
    slot->GetComponent<RectTransform>()->SetSizeDelta({40, 40});
    // The point is a child of its slot, so it can be coloured on its own while the slot is scaled
    // or switched off.
    SceneObject* point = rect("Point", slot->transform());
    progress->levelsPointsFill.push_back(point->AddComponent<Image>());
  }
  for (int k = 0; k < 3; ++k)
    progress->keysDone.push_back(rect("Key" + std::to_string(k), root->transform())->AddComponent<Image>());
  SceneObject* label = rect("BoosterLabel", root->transform());
  // Matters for the copies ShowLabelAt puts beside the slots, where the row would otherwise line
  // them up too.
  label->AddComponent<LayoutElement>()->ignoreLayout = true;
  label->SetActive(false);
  progress->labels.push_back(label->GetComponent<RectTransform>());
  auto* levelText = rect("Level", root->transform())->AddComponent<Text>();
  // This text is the prefix for the stage number, as in "LEVEL 13".
  levelText->text = "LEVEL ";
  progress->levelText = levelText;
  auto* bossText = rect("Boss", root->transform())->AddComponent<Text>();
  bossText->gameObject()->SetActive(false);
  progress->bossLevelText = bossText;
  progress->currentSkin = rect("CurrentLeague", root->transform())->AddComponent<Image>();
  progress->nextSkin = rect("NextLeague", root->transform())->AddComponent<Image>();
  progress->stageSkins = {TestSprite(Color::red, "league0"), TestSprite(Color::green, "league1"),
                          TestSprite(Color::blue, "league2")};
  progress->currentSprite = TestSprite(Color::yellow, "current");
  progress->completeSprite = TestSprite(Color::gray, "complete");
  // League 0 holds stages 0 to 9, league 1 holds 10 to 24 and league 2 holds 25 to 44.
  progress->stagesInLeague = {10, 15, 20};
  return progress;
}

}  // namespace kp::test
