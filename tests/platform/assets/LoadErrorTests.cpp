/*
 * Feeds broken template files to the asset loader and checks the exact message each one gives. The
 * bulk is a table: BadFileTest writes a case's files, instantiates the one to load, and then takes
 * one of two paths. A warning must leave the template built, while an error must leave the scene
 * and the cache without it. The remaining tests cover the text form of an error, files with
 * several roots, and a second try after the file is corrected.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/assets/AssetTestSupport.h"
#include "platform/log/LogCapture.h"

namespace kp::test {
namespace {

// A set of files, the template loaded, and the one error or warning it gives.
// "{root}" in a message stands for the assets root.
struct BadFileCase {
  // Also becomes the last part of the test's name, so it must be unique and hold only letters,
  // digits and underscores, as gtest demands.
  const char* name;
  // Path and content of each file to write. Cases where one template places another need more than
  // one.
  std::vector<std::pair<const char*, const char*>> files;
  // A resource path without the extension, unlike the file below, which has one.
  const char* load;
  // This need not be the file loaded. In TemplateCycle, loading a gives an error in b.json,
  // because the entry there that places a closes the ring a -> b -> a. A missing template, on the
  // other hand, is reported in the file that places it.
  const char* file;     // the file named by the message
  // A JSON pointer to the faulty value. It is empty when the message is about the whole document,
  // and for a syntax error, which is located by line and column instead.
  const char* pointer;
  const char* message;
  bool warning = false;  // a warning, and the template loads
  // Counted from 1 for a syntax error; 0 for an error located by its pointer. Neither this nor the
  // column is compared for warnings.
  int line = 0;
  int column = 0;
  // More than one when a fault has a consequence: a component of unknown type gives one warning
  // for itself and a second for the reference that names it.
  size_t warnings = 1;  // warnings in all, when `warning`
};

// gtest prints a test's parameter through this operator. Without it a failing case would be shown
// as a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& os, const BadFileCase& c) { return os << c.name; }

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  // The search goes on after the inserted text, so a replacement that contains the searched text
  // cannot loop: "a" replaced by "aa" resumes at position 2. The searched text must not be empty,
  // since an empty string is found at every position and the loop would not end.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Shared by the instance cases. It has one component id, "body", and one object id, "kid", so an
// override can aim at either kind.
const char* kInner = R"({"objects": [{"name": "inner", "components": [{"type": "Target", "id": "body"}],
  "children": [{"name": "kid", "id": "kid"}]}]})";

const BadFileCase kCases[] = {
    {"SyntaxErrorGivesLineAndColumn",
     {{"t.json", "{\n  \"objects\": [\n    {\"name\": \"a\",, }\n  ]\n}"}},
     "t", "t.json", "",
     "syntax error while parsing object key - unexpected ','; expected string literal", false, 3, 18},
    {"WrongTypeAtAPointer",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Other"}, {"type": "Target", "fields": {"mass": "heavy"}}]}]})"}},
     "t", "t.json", "/objects/0/components/1/fields/mass", "expected a number, found a string"},
    {"UnknownComponentTypeWarns",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Other"}, {"type": "Nope"}]}]})"}},
     "t", "t.json", "/objects/0/components/1/type", "unknown component type 'Nope'; the component is left out", true},
    {"UnknownFieldWarns",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Target", "fields": {"mas": 2}}]}]})"}},
     "t", "t.json", "/objects/0/components/0/fields/mas", "unknown field 'mas' of Target", true},
    {"UnknownObjectKeyWarns",
     {{"t.json", R"({"objects": [{"name": "a", "colour": "red"}]})"}},
     "t", "t.json", "/objects/0/colour", "unknown key 'colour'", true},
    {"ReferenceToAComponentOfUnknownTypeWarns",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Nope", "id": "n"},
        {"type": "Everything", "fields": {"target": {"ref": "n"}}}]}]})"}},
     "t", "t.json", "/objects/0/components/1/fields/target",
     "'n' is a component of unknown type 'Nope'; the reference stays empty", true, 0, 0, 2},
    {"UnknownLayer",
     {{"t.json", R"({"objects": [{"name": "a", "children": [{"name": "b", "layer": "Lava"}]}]})"}},
     "t", "t.json", "/objects/0/children/0/layer", "expected a layer name from the project's layer table, found 'Lava'"},
    {"LayerByNumber",
     {{"t.json", R"({"objects": [{"name": "a", "layer": 8}]})"}},
     "t", "t.json", "/objects/0/layer", "expected a layer name, found a number"},
    {"UnknownTag",
     {{"t.json", R"({"objects": [{"name": "a", "tag": "Boss"}]})"}},
     "t", "t.json", "/objects/0/tag", "expected a tag from the project's tag list, found 'Boss'"},
    {"UnresolvedReference",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Everything", "fields": {"other": {"ref": "ghost"}}}]}]})"}},
     "t", "t.json", "/objects/0/components/0/fields/other", "no object or component has the id 'ghost' in this file"},
    {"ObjectReferenceNamingAComponent",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Other", "id": "c"},
        {"type": "Target", "fields": {"head": {"ref": "c"}}}]}]})"}},
     "t", "t.json", "/objects/0/components/1/fields/head", "expected a reference to an object, but 'c' is a component"},
    {"ComponentReferenceOfAnotherType",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Logger", "id": "log"},
        {"type": "Everything", "fields": {"target": {"ref": "log"}}}]}]})"}},
     "t", "t.json", "/objects/0/components/1/fields/target", "expected a reference to a Target, but 'log' is a Logger"},
    {"ObjectWithoutAFittingComponent",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"type": "Everything", "fields": {"target": {"ref": "kid"}}}],
        "children": [{"name": "kid", "id": "kid", "components": [{"type": "Other"}]}]}]})"}},
     "t", "t.json", "/objects/0/components/0/fields/target", "expected object 'kid' to have a component that is a Target"},
    {"ReferenceIntoAnObjectThatIsNoInstance",
     {{"t.json", R"({"objects": [{"name": "a", "id": "a", "components": [{"type": "Everything", "fields": {"other": {"ref": "a/b"}}}]}]})"}},
     "t", "t.json", "/objects/0/components/0/fields/other", "'a' is no template instance, so 'a/b' names nothing"},
    {"IdUsedTwice",
     {{"t.json", R"({"objects": [{"name": "a", "id": "x", "components": [{"type": "Other", "id": "x"}]}]})"}},
     "t", "t.json", "/objects/0/components/0/id", "the id 'x' is used twice in this file"},
    {"ObjectWithoutName",
     {{"t.json", R"({"objects": [{"name": "a", "children": [{"layer": "Player"}]}]})"}},
     "t", "t.json", "/objects/0/children/0", "expected a \"name\" for the object; it is missing"},
    {"ComponentWithoutType",
     {{"t.json", R"({"objects": [{"name": "a", "components": [{"id": "c"}]}]})"}},
     "t", "t.json", "/objects/0/components/0", "expected a component \"type\"; it is missing"},
    {"NoObjects",
     {{"t.json", R"({"object": []})"}},
     "t", "t.json", "", "expected an \"objects\" array; it is missing"},
    {"TemplateCycle",
     {{"a.json", R"({"objects": [{"name": "a", "children": [{"template": "b"}]}]})"},
      {"b.json", R"({"objects": [{"name": "b", "children": [{"name": "x"}, {"template": "a"}]}]})"}},
     "a", "b.json", "/objects/0/children/1/template", "template cycle: a -> b -> a"},
    {"TemplatePlacingItself",
     {{"a.json", R"({"objects": [{"name": "a", "children": [{"template": "a"}]}]})"}},
     "a", "a.json", "/objects/0/children/0/template", "template cycle: a -> a"},
    {"MissingTemplate",
     {{"t.json", R"({"objects": [{"name": "a", "children": [{"template": "templates/nope"}]}]})"}},
     "t", "t.json", "/objects/0/children/0/template",
     "no template 'templates/nope': {root}/templates/nope.json: no such file"},
    {"TemplatePathEscapingTheRoot",
     {{"t.json", R"({"objects": [{"name": "a", "children": [{"template": "../outside"}]}]})"}},
     "t", "t.json", "/objects/0/children/0/template",
     "expected a resource path, found '../outside': '..' would leave the assets root"},
    {"ErrorInsideAPlacedTemplateNamesThatFile",
     {{"t.json", R"({"objects": [{"name": "a", "children": [{"template": "inner"}]}]})"},
      {"inner.json", R"({"objects": [{"name": "i", "components": [{"type": "Target", "fields": {"mass": []}}]}]})"}},
     "t", "inner.json", "/objects/0/components/0/fields/mass", "expected a number, found an array"},
    {"PlacingAFileWithTwoRoots",
     {{"t.json", R"({"objects": [{"name": "a", "children": [{"template": "two"}]}]})"},
      {"two.json", R"({"objects": [{"name": "x"}, {"name": "y"}]})"}},
     "t", "t.json", "/objects/0/children/0/template",
     "expected a template with exactly one root object, but 'two' has 2"},
    {"InstanceWithChildren",
     {{"t.json", R"({"objects": [{"template": "inner", "children": []}]})"}, {"inner.json", kInner}},
     "t", "t.json", "/objects/0/children",
     "a template instance has no 'children' of its own; change them through 'overrides'"},
    {"OverrideOfAnUnknownId",
     {{"t.json", R"({"objects": [{"template": "inner", "overrides": {"nope": {"active": false}}}]})"}, {"inner.json", kInner}},
     "t", "t.json", "/objects/0/overrides/nope", "no object or component has the id 'nope' in template 'inner'"},
    {"OverrideWithAWrongType",
     {{"t.json", R"({"objects": [{"template": "inner", "overrides": {"body": {"fields": {"mass": true}}}}]})"},
      {"inner.json", kInner}},
     "t", "t.json", "/objects/0/overrides/body/fields/mass", "expected a number, found a boolean"},
    {"FieldOverridesOnAnObjectId",
     {{"t.json", R"({"objects": [{"template": "inner", "overrides": {"kid": {"fields": {"mass": 1}}}}]})"},
      {"inner.json", kInner}},
     "t", "t.json", "/objects/0/overrides/kid/fields", "'kid' names an object; 'fields' overrides go to a component's id"},
};

// Adds gtest's parameter interface to the plain asset fixture. gtest makes a new fixture object
// for each case, so cases do not share an Assets.
class BadFileTest : public AssetsTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, GivesItsOneMessage) {
  const BadFileCase& c = GetParam();
  // All files must exist before the load, since placed templates are read as part of loading the
  // one that places them.
  for (auto& [path, content] : c.files) Write(path, content);
  // The root is known only at run time, so the table holds a marker in its place.
  const std::string message = Replace(c.message, "{root}", root.string());
  // The capture must exist before the call below, or the warnings logged during it would be
  // missed.
  LogCapture log;
  auto made = assets->Instantiate(h.scene(), c.load);
  if (c.warning) {
    ASSERT_TRUE(made.ok()) << made.error().ToString();
    // Gathered for the failure text, so that a wrong count shows what was really logged.
    std::string logged;
    for (const auto& line : log.Lines()) logged += line.text + "\n";
    // The total catches stray extra warnings; the match on the full text below catches a warning
    // that names the wrong file, place or problem.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings) << logged;
    EXPECT_EQ(log.Count(LogLevel::Warning, {FileName(c.file) + ": " + c.pointer + ": " + message}), 1u) << logged;
    return;
  }
  // Stops here if the load succeeded, as there would be no error to read below.
  ASSERT_FALSE(made.ok());
  const LoadError& error = made.error();
  EXPECT_EQ(error.file, FileName(c.file));
  EXPECT_EQ(error.pointer, c.pointer);
  EXPECT_EQ(error.message, message);
  EXPECT_EQ(error.line, c.line);
  EXPECT_EQ(error.column, c.column);
  // Holds for errors deep in the tree too, so the whole file has to be checked before the first
  // object is made.
  EXPECT_EQ(h.scene().objects().size(), 0u) << "a file with an error builds nothing";
  EXPECT_EQ(assets->FindCached(c.load), nullptr) << "a file with an error is not cached";
}

// The lambda names each test after its case, so the output says
// Cases/BadFileTest.GivesItsOneMessage/UnknownLayer and not a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, BadFileTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetsTest, ErrorTextNamesFileAndPointerOrLineAndColumn) {
  Write("t.json", R"({"objects": [{"name": "a", "tag": 3}]})");
  auto made = assets->Instantiate(h.scene(), "t");
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().ToString(), FileName("t.json") + ": /objects/0/tag: expected a tag, found a number");
  Write("s.json", "{\n  \"objects\": [}");
  auto syntax = assets->Instantiate(h.scene(), "s");
  ASSERT_FALSE(syntax.ok());
  EXPECT_EQ(syntax.error().ToString().rfind(FileName("s.json") + ":2:", 0), 0u) << syntax.error().ToString();
}

TEST_F(AssetsTest, AFileOfSeveralRootsIsASceneNotATemplate) {
  Write("two.json", R"({"objects": [{"name": "x"}, {"name": "y"}]})");
  auto made = assets->Instantiate(h.scene(), "two");
  ASSERT_FALSE(made.ok());
  EXPECT_EQ(made.error().ToString(), FileName("two.json") + ": /objects: expected exactly one root object in a template, found 2");
  // The rule of one root belongs to Instantiate. LoadTemplate accepts the same file, and
  // BuildScene returns its roots in file order.
  auto scene = assets->LoadTemplate("two");
  ASSERT_TRUE(scene.ok());
  std::vector<SceneObject*> roots = assets->BuildScene(h.scene(), *scene.value());
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[1]->name(), "y");
}

TEST_F(AssetsTest, AFileFixedAfterAnErrorLoadsOnTheNextTry) {
  Write("t.json", R"({"objects": [{"name": "a", "layer": "Lava"}]})");
  // The failure must not be remembered: if the cache kept it, the second call would not read the
  // corrected file.
  EXPECT_FALSE(assets->Instantiate(h.scene(), "t").ok());
  Write("t.json", R"({"objects": [{"name": "a", "layer": "Player"}]})");
  EXPECT_TRUE(assets->Instantiate(h.scene(), "t").ok());
}

}  // namespace
}  // namespace kp::test
