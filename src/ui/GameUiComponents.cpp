/*
 * Ties the UI component classes and the ad manager to text names in the type registry the caller
 * passes in.
 */
#include "ui/GameUiComponents.h"

#include "platform/scene/TypeRegistry.h"
#include "services/ADManager.h"
#include "ui/UIEffects.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UILeaguesProgress.h"
#include "ui/UIManager.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPlayersList.h"
#include "ui/UIReviveScreen.h"
#include "ui/UIScreen.h"
#include "ui/UIXP.h"

namespace kp {

// Each string is separate from the class it names: renaming a class leaves its registered name
// unchanged until the string is edited too. No state is kept here; the registry holds the result.
void RegisterGameUiComponents(TypeRegistry& registry) {
  registry.Register<UIManager>("UIManager");
  registry.Register<UIScreen>("UIScreen");
  registry.Register<UIGame>("UIGame");
  registry.Register<UIHome>("UIHome");
  registry.Register<UILeaguesProgress>("UILeaguesProgress");
  registry.Register<UIXP>("UIXP");
  registry.Register<UIPlayersList>("UIPlayersList");
  registry.Register<UIEffects>("UIEffects");
  registry.Register<UIFinish>("UIFinish");
  registry.Register<UIReviveScreen>("UIReviveScreen");
  registry.Register<UIPerfectButton>("UIPerfectButton");
  // The rewarded-video layer is a service, but its manager is a scene component like the screens.
  registry.Register<ADManager>("ADManager");
}

}  // namespace kp
