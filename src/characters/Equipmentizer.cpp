#include "characters/Equipmentizer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/log/Log.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace kp {

void Equipmentizer::Equip(SkinnedMeshRenderer* target) {
  auto* own = GetComponent<SkinnedMeshRenderer>();
  if (!own || !target) {
    LogWarning("Equipmentizer \"{}\": {}; nothing is equipped", gameObject()->name(),
               own ? "no target skeleton" : "no skinned mesh on its own object");
    return;
  }
  std::unordered_map<std::string_view, Transform*> byName;
  for (Transform* bone : target->bones())
    if (bone) byName[bone->gameObject()->name()] = bone;

  // An own bone is named by its bound object, else by its authored name: a
  // piece of equipment usually comes without a skeleton of its own.
  const std::vector<Transform*> ownBones = own->bones();
  const std::size_t count = std::max(ownBones.size(), own->boneNames.size());
  std::vector<Transform*> bound(count, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view name;
    if (i < ownBones.size() && ownBones[i]) name = ownBones[i]->gameObject()->name();
    else if (i < own->boneNames.size()) name = own->boneNames[i];
    auto found = byName.find(name);
    if (found == byName.end()) {
      LogInfo("Unable to map bone \"{}\" to target skeleton.", name);
      break;
    }
    bound[i] = found->second;
  }
  own->SetBones(bound);
}

}  // namespace kp
