/*
 * Loads layer tables from JSON and checks the lookup between names and numbers in both directions,
 * as well as the errors. The first test reads the project's real table, so a layer or tag renamed
 * or renumbered there has to be changed here too. The second feeds in bad tables and expects a
 * file, a JSON pointer and a message, with the table left in its initial state.
 */
#include <gtest/gtest.h>

#include "platform/assets/AssetTestSupport.h"
#include "platform/scene/Layers.h"

namespace kp::test {
namespace {

TEST(LayerTableFileTest, TheProjectsTableNamesTheEngineAndGameLayersAndTags) {
  LayerTable table;
  auto loaded = LoadLayerTable(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets/settings/layers.json", table);
  ASSERT_TRUE(loaded.ok()) << loaded.error().ToString();
  const std::pair<int, const char*> layers[] = {
      {0, "Default"},     {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},         {5, "UI"},
      {8, "Player"},      {9, "Platform"},      {10, "Wall"},          {11, "Floor"},        {12, "Destructible"},
      {13, "Trap"},       {14, "Button"},       {15, "Glass"},         {16, "Knife"},        {17, "Hostage"},
      {18, "EnemyBody"},  {19, "EnemyHead"},    {20, "EnemyPart"},     {21, "Drone"},        {22, "Boss"},
      {23, "Pickup"},     {24, "Disintegrated"}, {25, "Effects"},      {26, "MainEnemy"},    {27, "UICamera3D"}};
  for (auto& [number, name] : layers) {
    EXPECT_EQ(table.LayerToName(number), name);
    EXPECT_EQ(table.NameToLayer(name), number);
  }
  // A sample of numbers without a name; they read as an empty string.
  for (int unnamed : {3, 6, 7, 28, 31}) EXPECT_EQ(table.LayerToName(unnamed), "") << unnamed;
  for (const char* tag : {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController",
                          "Glass", "Enemy", "Hostage"})
    EXPECT_TRUE(table.HasTag(tag)) << tag;
  // With the ten tags above all found, a size of 10 leaves no room for an unlisted one.
  EXPECT_EQ(table.tags().size(), 10u);
}

class LayerFileErrorTest : public AssetsTest {};

TEST_F(LayerFileErrorTest, BadTablesGiveAnErrorAndLeaveTheTableAsItWas) {
  // Each case holds the file's text, the expected pointer and the message. The key "08" is refused
  // although it reads as 8. The last pointer is empty because the missing object belongs to the
  // document's root.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {R"({"layers": {"32": "Far"}, "tags": ["Untagged"]})", "/layers/32",
       "expected a layer number from 0 to 31, found '32'"},
      {R"({"layers": {"08": "Player"}, "tags": ["Untagged"]})", "/layers/08",
       "expected a layer number from 0 to 31, found '08'"},
      {R"({"layers": {"8": "Player", "9": "Player"}, "tags": ["Untagged"]})", "/layers/9",
       "the layer name 'Player' is used twice"},
      {R"({"layers": {"8": 8}, "tags": ["Untagged"]})", "/layers/8", "expected a layer name, found a number"},
      {R"({"layers": {}, "tags": ["Untagged", "Enemy", "Enemy"]})", "/tags/2", "the tag 'Enemy' is listed twice"},
      {R"({"layers": {}, "tags": ["Enemy"]})", "/tags", "expected \"Untagged\" among the tags"},
      {R"({"tags": ["Untagged"]})", "", "expected a \"layers\" object; it is missing"},
  };
  for (auto& [content, pointer, message] : cases) {
    Write("layers.json", content);
    // Each case gets a new table, so nothing stored by one can affect the next.
    LayerTable table;
    auto loaded = LoadLayerTable(root / "layers.json", table);
    ASSERT_FALSE(loaded.ok()) << content;
    EXPECT_EQ(loaded.error().file, FileName("layers.json"));
    EXPECT_EQ(loaded.error().pointer, pointer) << content;
    EXPECT_EQ(loaded.error().message, message) << content;
    EXPECT_EQ(table.LayerToName(0), "Default");
    // In the duplicate name case the entry for layer 8 is good and the error lies at layer 9, so
    // -1 here shows that a failed load stores nothing, not even its good entries.
    EXPECT_EQ(table.NameToLayer("Player"), -1);
  }
}

}  // namespace
}  // namespace kp::test
