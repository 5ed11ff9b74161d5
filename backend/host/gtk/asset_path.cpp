// Asset path rules and the explicit MIME map (content sniffing is off, so types must be right).
#include "host/gtk/asset_path.h"

#include <array>
#include <utility>

namespace velmor::host::gtk {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".eot", "application/vnd.ms-fontobject"},
}};

bool has_parent_segment(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> asset_resource_path(std::string_view request_path) {
  if (request_path.empty() || request_path.front() != '/') return std::nullopt;
  if (request_path.find('\0') != std::string_view::npos ||
      request_path.find('\\') != std::string_view::npos || has_parent_segment(request_path)) {
    return std::nullopt;
  }
  const size_t last_slash = request_path.rfind('/');
  const std::string_view name = request_path.substr(last_slash + 1);
  if (name.find('.') == std::string_view::npos) return std::string("/app/index.html");
  return "/app" + std::string(request_path);
}

std::string_view asset_content_type(std::string_view resource_path) {
  const size_t dot = resource_path.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = resource_path.substr(dot);
    for (const auto& [ext, type] : kTypes) {
      if (ext == extension) return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace velmor::host::gtk
