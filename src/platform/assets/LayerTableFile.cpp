/*
 * Turns a JSON file of layer names and tags into entries of a LayerTable, in two phases. The whole
 * document is first parsed and checked into a local name array and tag list, and the table is
 * written to after the last check has passed, so a refused file changes nothing. A refusal returns
 * a LoadError with the file's name and the JSON pointer of the bad value. Unknown keys are logged
 * and skipped.
 */
#include "platform/assets/LayerTableFile.h"

#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/Layers.h"

namespace kp {

namespace {
std::string Kind(const nlohmann::ordered_json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a string";
  if (value.is_array()) return "an array";
  return "an object";
}
}  // namespace

LoadResult<void> LoadLayerTable(const std::filesystem::path& file, LayerTable& table) {
  const std::string name = file.string();
  auto fail = [&](std::string pointer, std::string message) {
    return LoadError{name, std::move(pointer), 0, 0, std::move(message)};
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("", "the file cannot be read");
  nlohmann::ordered_json document;
  try {
    // The parser's message already tells where the syntax error is, so line and column stay 0 in
    // this error.
    document = nlohmann::ordered_json::parse(in);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    return fail("", e.what());
  }
  if (!document.is_object()) return fail("", "expected an object with \"layers\" and \"tags\", found " + Kind(document));

  std::array<std::string, 32> names;
  std::vector<std::string> tags;
  bool hasLayers = false;
  bool hasTags = false;
  for (auto it = document.begin(); it != document.end(); ++it) {
    const std::string& key = it.key();
    if (key.rfind("//", 0) == 0) continue;
    if (key == "layers") {
      hasLayers = true;
      if (!it->is_object()) return fail("/layers", "expected an object of layer names by number, found " + Kind(*it));
      for (auto layer = it->begin(); layer != it->end(); ++layer) {
        const std::string pointer = "/layers/" + layer.key();
        const std::string& number = layer.key();
        // At most two digits reach stoi, which therefore can neither throw nor overflow; other
        // text becomes -1 and is refused below.
        bool digits = !number.empty() && number.size() <= 2 &&
                      number.find_first_not_of("0123456789") == std::string::npos;
        int index = digits ? std::stoi(number) : -1;
        // "31" passes, "32" is out of range, and "08" is refused so that one layer cannot be
        // written in two ways.
        if (index < 0 || index > 31 || (number.size() == 2 && number[0] == '0'))
          return fail(pointer, "expected a layer number from 0 to 31, found '" + number + "'");
        if (!layer->is_string()) return fail(pointer, "expected a layer name, found " + Kind(*layer));
        const std::string& layerName = layer->get_ref<const std::string&>();
        // Templates name layers by text, so a name may stand for one number at most. Empty names
        // are exempt and may repeat.
        for (int other = 0; other < 32; ++other)
          if (!layerName.empty() && names[static_cast<size_t>(other)] == layerName)
            return fail(pointer, "the layer name '" + layerName + "' is used twice");
        names[static_cast<size_t>(index)] = layerName;
      }
    } else if (key == "tags") {
      hasTags = true;
      if (!it->is_array()) return fail("/tags", "expected an array of tag names, found " + Kind(*it));
      for (size_t i = 0; i < it->size(); ++i) {
        const auto& tag = (*it)[i];
        const std::string pointer = "/tags/" + std::to_string(i);
        if (!tag.is_string() || tag.get_ref<const std::string&>().empty())
          return fail(pointer, "expected a tag name, found " + (tag.is_string() ? std::string("an empty string") : Kind(tag)));
        const std::string& text = tag.get_ref<const std::string&>();
        if (std::find(tags.begin(), tags.end(), text) != tags.end())
          return fail(pointer, "the tag '" + text + "' is listed twice");
        tags.push_back(text);
      }
    } else {
      LogWarning("{}: /{}: unknown key '{}'", name, key, key);
    }
  }
  if (!hasLayers) return fail("", "expected a \"layers\" object; it is missing");
  if (!hasTags) return fail("", "expected a \"tags\" array; it is missing");
  // Template objects that give no tag of their own start as "Untagged", so the table has to know
  // it.
  if (std::find(tags.begin(), tags.end(), "Untagged") == tags.end())
    return fail("/tags", "expected \"Untagged\" among the tags");

  // All checks are done, so the table may change now. Every one of the 32 names is set, which
  // clears a name the file does not give; tags are handed over one by one in file order.
  for (int i = 0; i < 32; ++i) table.SetLayerName(i, names[static_cast<size_t>(i)]);
  for (std::string& tag : tags) table.AddTag(std::move(tag));
  return {};
}

}  // namespace kp
