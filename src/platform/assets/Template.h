#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace kp {

namespace detail {
struct TemplateData;
}

// A parsed and checked template or scene file, shared and immutable: every
// instance is built from it without reading the file again. Made by Assets.
// A template file has exactly one root object; a scene file any number.
class Template {
 public:
  explicit Template(std::unique_ptr<detail::TemplateData> data);
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  const std::string& resourcePath() const;
  const std::filesystem::path& file() const;
  size_t rootCount() const;
  // The name of the first root object ("" when there is none).
  const std::string& name() const;

  const detail::TemplateData& data() const { return *data_; }

 private:
  std::unique_ptr<detail::TemplateData> data_;
};

}  // namespace kp
