#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/registry/PlatformComponents.h"
#include "platform/scene/TypeRegistry.h"

namespace kp {
namespace {

// Every module's types together: no name registered twice (the registry keeps
// the first and asserts), and the types scene files of every module name.
TEST(PlatformComponents, EveryModuleRegistersUnderDistinctNames) {
  TypeRegistry registry;
  RegisterPlatformComponents(registry);
  std::set<std::string> names;
  for (const auto& type : registry.types()) EXPECT_TRUE(names.insert(type->name()).second) << type->name();
  for (const char* name : {"Rigidbody", "BoxCollider", "CharacterJoint", "MeshRenderer", "Camera", "ParticleSystem",
                           "Canvas", "Image", "Text", "Button", "AudioSource", "Animator"})
    EXPECT_NE(registry.Find(name), nullptr) << name;
}

}  // namespace
}  // namespace kp
