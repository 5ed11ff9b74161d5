// The built-in icon templates: 33 pictures, "Icon 01" to "Icon 33", each known by the SHA-256 of
// its PNG file. The pictures themselves live on the download host, named by their digest; the
// table here is what every download is checked against. Constant data; safe from any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/library_results.h"

namespace velmor::library {

struct IconTemplate {
  std::string key;          // "Icon 01" .. "Icon 33"
  std::string_view digest;  // 64 lower-case hex digits
};

// SKILL_ICON_TEMPLATES, in table order.
std::span<const IconTemplate> skill_icon_templates();

// The template whose key is exactly `key` (letter case matters), or nullptr.
const IconTemplate* find_icon_template(std::string_view key);

// The records the page lists: each key with "blob:" and its digest, in table order.
std::vector<records::SkillIconTemplate> list_skill_icon_templates();

// Where the download host serves the picture: "{base}/system/skill-icons/{digest}.png". The
// digest, not the key, names the picture.
std::string icon_template_url(std::string_view base, const IconTemplate& icon);

}  // namespace velmor::library
