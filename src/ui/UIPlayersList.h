/*
 * Holds a colour, a list container and a set of sprites for showing players, and registers all
 * three by name so that they can be set from outside the code.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Handle.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAssets.h"

namespace kp {

// Authored looks of the players' list; no behaviour of its own.
class UIPlayersList : public Component {
 public:
  Color playerColor = Color::white;
  Handle<RectTransform> playersList;
  // Shared ownership keeps these sprites loaded while the component lives.
  std::vector<std::shared_ptr<Sprite>> playerListSprites;

  static void Describe(FieldList<UIPlayersList>& f) {
    f.Field("playerColor", &UIPlayersList::playerColor)
        .Field("playersList", &UIPlayersList::playersList)
        .Field("playerListSprites", &UIPlayersList::playerListSprites);
  }
};

}  // namespace kp
