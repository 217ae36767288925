#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/log/LogCapture.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/scene/Layers.h"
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

// The project's own physics settings load cleanly with the project's layer names.
TEST(PlatformComponents, ProjectPhysicsSettingsLoad) {
  TypeRegistry registry;
  RegisterPlatformComponents(registry);
  LayerTable layers;
  const std::filesystem::path root = std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets";
  ASSERT_TRUE(LoadLayerTable(root / "settings/layers.json", layers).ok());
  Assets assets(registry, layers, root);
  LogCapture log(LogCapture::Console::Silence);
  auto settings = assets.LoadData<PhysicsSettings>("settings/physics");
  ASSERT_TRUE(settings.ok()) << settings.error().ToString();
  EXPECT_FLOAT_EQ(settings.value().gravity.y, -9.81f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace kp
