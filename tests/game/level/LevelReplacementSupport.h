#pragma once

#include <vector>

#include "core/Settings.h"
#include "core/User.h"
#include "level/StageManager.h"
#include "platform/testing/Harness.h"
#include "ui/UILeaguesProgress.h"
#include "ui/UIManager.h"

namespace kp::test {

// Gives the game controller a leagues strip that says `league` and a catalogue
// whose pack i plays `locations[i]`, as the level reads them on creation.
inline void SetLeague(Harness& h, User& user, int league, const std::vector<Settings::LocationType>& locations = {}) {
  SceneObject* ui = h.Create("UI");
  user.UIManager = ui->AddComponent<UIManager>();
  auto* strip = ui->AddComponent<UILeaguesProgress>();
  strip->league = league;
  user.UIManager->leaguesProgress = strip;
  auto* catalogue = h.Create("StageManager")->AddComponent<StageManager>();
  for (Settings::LocationType location : locations) {
    StageManager::StagesPackData pack;
    pack.locationType = location;
    catalogue->stagesPacks.push_back(pack);
  }
  user.stageManager = catalogue;
}

}  // namespace kp::test
