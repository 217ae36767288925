#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/FieldList.h"

namespace kp {

class SkinnedMeshRenderer;

// Dresses another character: re-binds the skinned mesh on its own object (a
// piece of equipment or clothing) to a target skeleton, bone by bone name.
class Equipmentizer : public Component {
 public:
  // Each own bone takes the target's bone of the same name (the last of that
  // name). The first name the target lacks is logged once and it and every
  // bone after it are left unbound.
  void Equip(SkinnedMeshRenderer* target);

  static void Describe(FieldList<Equipmentizer>&) {}
};

}  // namespace kp
