/*
 * Follows a resource path from its text to a file on disk and on to a cached parse. The rules for
 * paths are checked on plain strings first, then Resolve, which maps a path and a list of
 * extensions to a file inside the root. After that come text assets, the template cache and the
 * stepwise load. The last two tests settle which folder becomes the root; one of them changes the
 * process environment and has to put it back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/assets/AssetTestSupport.h"
#include "platform/assets/ResourcePath.h"
#include "support/TempAssets.h"

namespace kp::test {
namespace {

TEST(ResourcePathTest, ValidPathsAndWhyOthersAreRefused) {
  for (const char* valid : {"templates/enemy", "Boosters/Frozen", "v1.2/Stage", "a"})
    EXPECT_EQ(ResourcePathProblem(valid), "") << valid;
  // Each pair is a path and the reason it is refused; an accepted path gives an empty reason. In
  // "templates/../../x" the first ".." returns to the root and the second climbs above it. A dot
  // within a name is fine, as "v1.2/Stage" above shows, but not as a whole folder name.
  const std::pair<const char*, const char*> refused[] = {
      {"", "the resource path is empty"},
      {"/etc/passwd", "an absolute path is not a resource path"},
      {"templates/../../x", "'..' would leave the assets root"},
      {"..", "'..' would leave the assets root"},
      {"./a", "'.' is not allowed in a resource path"},
      {"a//b", "a resource path has no empty folder names ('//' or a trailing '/')"},
      {"a/", "a resource path has no empty folder names ('//' or a trailing '/')"},
      {"a\\..\\b", "resource paths separate folders with '/', not '\\'"},
      {"C:x", "':' is not allowed in a resource path"},
      {"a\nb", "control characters are not allowed in a resource path"},
  };
  for (auto& [path, problem] : refused) EXPECT_EQ(ResourcePathProblem(path), problem) << path;
}

TEST(ResourcePathTest, StoredPathsAreCutAfterResourcesWithoutTheExtension) {
  // A stored path has project folders in front and may have an extension behind. Cutting both from
  // "Assets/Resources/Stages/Stage_1.json" leaves "Stages/Stage_1". A path that cannot be turned
  // into a resource path gives nullopt.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Assets/Resources/Stages/Stage_1.json", "Stages/Stage_1"},
      {"Resources/Stage_2.tpl", "Stage_2"},
      {"Game/Resources/Packs/Resources/Stage.json", "Packs/Stage"},
      {"Assets/Resources/v1.2/Stage.json", "v1.2/Stage"},  // a dotted folder is no extension
      {"Assets/Resources/Boosters/Frozen", "Boosters/Frozen"},
      {"Assets/Stages/Stage_1.json", std::nullopt},           // no "Resources"
      {"Assets/Resources/../secret.json", std::nullopt},      // would leave the root
  };
  for (auto& [stored, expected] : cases) EXPECT_EQ(ResourcePathFromStoredPath(stored), expected) << stored;
}

TEST_F(AssetsTest, ResolvingMatchesExactlyThenIgnoringCase) {
  Write("stages/Stage_1.json", "{}");
  auto exact = assets->Resolve("stages/Stage_1", {".json"});
  ASSERT_TRUE(exact.ok());
  EXPECT_EQ(exact.value(), root / "stages/Stage_1.json");
  // Nothing matches this spelling exactly, so case is ignored, and the result carries the spelling
  // on disk, not the one asked for.
  auto folded = assets->Resolve("Stages/stage_1", {".json"});
  ASSERT_TRUE(folded.ok()) << folded.error().ToString();
  EXPECT_EQ(folded.value(), root / "stages/Stage_1.json");

  // The two names differ only in case, so this part needs a file system that tells them apart; on
  // another the second write would replace the first.
  Write("twin/A.json", "{}");
  Write("twin/a.json", "{}");
  EXPECT_EQ(assets->Resolve("twin/A", {".json"}).value(), root / "twin/A.json");
  // The extension ".JSON" rules out an exact match, and ignoring case both files fit, so the call
  // fails instead of picking one.
  EXPECT_FALSE(assets->Resolve("twin/A", {".JSON"}).ok()) << "ambiguous ignoring case";

  auto refused = assets->Resolve("../outside", {".json"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "'..' would leave the assets root");
}

TEST_F(AssetsTest, SymbolicLinkOutOfTheRootIsRefused) {
  // The folder lies beside the root and its name starts with the root's full path, so comparing
  // the two as plain text would take it to be inside.
  std::filesystem::path outside = root.string() + "_outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "secret.json") << "{}";
  std::filesystem::create_directory_symlink(outside, root / "link");
  // The path has no ".." and passes the rules on text; only following the link shows where the
  // file really is.
  auto resolved = assets->Resolve("link/secret", {".json"});
  ASSERT_FALSE(resolved.ok());
  EXPECT_EQ(resolved.error().message, "the file lies outside the assets root " + root.string());
  // Removed by hand, because the folder is not below the root.
  std::filesystem::remove_all(outside);
}

TEST_F(AssetsTest, TextAssetsTryTxtJsonCsvInOrder) {
  Write("texts/a.csv", "1,2");
  EXPECT_EQ(assets->LoadText("texts/a").value(), "1,2");
  // The .txt file now comes before the .csv one, so the earlier choice of file is not remembered.
  Write("texts/a.txt", "hello");
  EXPECT_EQ(assets->LoadText("texts/a").value(), "hello");
  auto missing = assets->LoadText("texts/b");
  ASSERT_FALSE(missing.ok());
  // The error names the first file looked for, while the message lists all three in the order they
  // were tried.
  EXPECT_EQ(missing.error().file, FileName("texts/b.txt"));
  EXPECT_EQ(missing.error().message, "no such file (looked for texts/b.txt, texts/b.json, texts/b.csv)");
}

TEST_F(AssetsTest, FilesAreParsedOnceAndUnusedOnesDropped) {
  Write("inner.json", R"({"objects": [{"name": "i"}]})");
  Write("outer.json", R"({"objects": [{"name": "o", "children": [{"template": "inner"}]}]})");
  auto outer = assets->LoadTemplate("outer");
  ASSERT_TRUE(outer.ok());
  EXPECT_EQ(assets->cachedCount(), 2u);

  // A change on disk is not seen while the parse is cached.
  Write("outer.json", R"({"objects": [{"name": "changed"}]})");
  // Compares the pointers, so it must be the very same parse and not an equal one.
  EXPECT_EQ(assets->LoadTemplate("outer").value(), outer.value());

  std::shared_ptr<const Template> held = outer.value();
  // The result object owns a reference too. Overwriting it with an error releases that one and
  // leaves held as the test's only hold on the template.
  outer = LoadError{};
  assets->UnloadUnused();
  EXPECT_EQ(assets->cachedCount(), 2u) << "a held template keeps the ones it places";
  held.reset();
  // One call has to drop both: outer is no longer held, and inner was kept only by outer.
  assets->UnloadUnused();
  EXPECT_EQ(assets->cachedCount(), 0u);
  EXPECT_EQ(assets->LoadTemplate("outer").value()->name(), "changed");
}

TEST_F(AssetsTest, StepwiseLoadAdvancesOnePieceAtATime) {
  Write("a.json", R"({"objects": [{"name": "a"}]})");
  Write("b.json", R"({"objects": [{"name": "b"}]})");
  Write("s.json", R"({"objects": [{"template": "a"}, {"template": "b"}, {"name": "c"}]})");
  auto load = assets->BeginLoad("s");
  // The list starts with the progress before any step. The loop adds a value only after a step
  // that did not finish, so five steps give 1 + 4 = 5 entries.
  std::vector<float> progress{load->progress()};
  while (!load->Step()) progress.push_back(load->progress());
  ASSERT_TRUE(load->result().ok());
  // Read, parse, two templates, check: five steps, each moving forward.
  EXPECT_EQ(progress.size(), 5u);
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
  // The finishing step added nothing to the list, so the end value is checked by itself.
  EXPECT_EQ(load->progress(), 1.0f);
  EXPECT_EQ(load->result().value()->rootCount(), 3u);
  EXPECT_TRUE(assets->BeginLoad("s")->done()) << "cached: done at once";
}

TEST(AssetsRootTest, DefaultRootIsTheEnvironmentsOrTheRepositorysAssetsFolder) {
  const char* saved = std::getenv("KNIFEPATH_ASSETS");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards saved only
  // tells whether the variable was set at all.
  std::string keep = saved ? saved : "";
  setenv("KNIFEPATH_ASSETS", "/some/where", 1);
  EXPECT_EQ(Assets::DefaultRoot(), std::filesystem::path("/some/where"));
  unsetenv("KNIFEPATH_ASSETS");
  // Both sides are normalised, since the same folder can be spelled in different ways, for example
  // through ".." or a link.
  EXPECT_EQ(std::filesystem::weakly_canonical(Assets::DefaultRoot()),
            std::filesystem::weakly_canonical(std::filesystem::path(KNIFEPATH_SOURCE_DIR) / "assets"));
  if (saved) setenv("KNIFEPATH_ASSETS", keep.c_str(), 1);
}

// Folders under one temporary root: a tree whose assets sit above its build
// folder, an outside build folder, and a configured source tree.
TEST(AssetsRootTest, TheChoiceWalksUpFromEachFolderThenTakesTheConfiguredTree) {
  TempAssets temp("assets-root");
  namespace fs = std::filesystem;
  const fs::path tree = temp.root() / "tree", outside = temp.root() / "outside" / "build" / "tests";
  const fs::path source = temp.root() / "source" / "assets";
  temp.Write("tree/assets/settings/layers.json", "{}");
  temp.Write("source/assets/settings/layers.json", "{}");
  // The folder is named assets but lacks settings/layers.json, the file that marks a real one.
  temp.Write("decoy/assets/readme.txt", "no layers file: not an assets folder");
  fs::create_directories(tree / "build" / "tests");
  fs::create_directories(outside);
  struct Case {
    const char* what;
    // Null stands for an unset variable.
    const char* env;
    // Starting folders in order of preference; a later one counts only if the walk up from those
    // before it finds nothing.
    std::vector<fs::path> from;
    // The configured assets folder, used when no walk succeeds and it exists.
    fs::path built;
    fs::path expected;
  };
  // From tree/build/tests the walk passes tree/build and reaches tree, whose assets folder has the
  // layers file. From the outside folder it finds nothing, so the configured tree is taken. In the
  // last two cases that is empty or gone too, and the plain relative "assets" is what remains.
  const Case cases[] = {
      {"the environment wins", "/else/where", {tree / "build" / "tests"}, source, "/else/where"},
      {"an empty environment is unset", "", {tree / "build" / "tests"}, source, tree / "assets"},
      {"walking up from the executable", nullptr, {tree / "build" / "tests", outside}, source, tree / "assets"},
      {"then from the working directory", nullptr, {outside, tree / "build"}, source, tree / "assets"},
      {"a build outside the tree", nullptr, {outside, outside}, source, source},
      {"a folder without layers is passed by", nullptr, {temp.root() / "decoy"}, fs::path(), "assets"},
      {"the configured tree is gone", nullptr, {outside}, temp.root() / "gone" / "assets", "assets"},
  };
  for (const Case& c : cases) EXPECT_EQ(Assets::ChooseRoot(c.env, c.from, c.built), c.expected) << c.what;
}

}  // namespace
}  // namespace kp::test
