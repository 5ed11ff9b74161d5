// The extension table of manifest media types.
#include "skill/media_type.h"

#include <array>
#include <utility>

namespace velmor::skill {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes = {{
    {"md", "text/markdown"},
    {"json", "application/json"},
    {"yaml", "application/yaml"},
    {"yml", "application/yaml"},
    {"txt", "text/plain"},
    {"js", "text/plain"},
    {"ts", "text/plain"},
    {"jsx", "text/plain"},
    {"tsx", "text/plain"},
    {"rs", "text/plain"},
    {"py", "text/plain"},
    {"sh", "text/plain"},
}};

}  // namespace

std::optional<std::string> media_type_for(std::string_view file_name) {
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  // Every extension in the table is ASCII, so an extension that is not UTF-8 never matches.
  const std::string_view extension = file_name.substr(dot + 1);
  for (const auto& [ext, type] : kTypes) {
    if (extension == ext) return std::string(type);
  }
  return std::nullopt;
}

}  // namespace velmor::skill
