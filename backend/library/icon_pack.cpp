// The icon template table, made once from the generated digest list.
#include "library/icon_pack.h"

#include <fmt/format.h>

#include <array>

#include "library/icon_template_digests.h"
#include "library/messages.h"

namespace velmor::library {
namespace {

using Table = std::array<IconTemplate, kIconTemplateDigests.size()>;

// Builds one table of icon templates from the digest list and serves lookups, listings and URLs
// from it. Keys are numbered from 1 by position, so the first digest gets number 1, and reordering
// the digests would give existing keys other icons.
Table make_table() {
  Table table;
  for (size_t i = 0; i < table.size(); ++i) {
    table[i] = IconTemplate{fmt::format(msg::kIconTemplateKey, i + 1), kIconTemplateDigests[i]};
  }
  return table;
}

}  // namespace

std::span<const IconTemplate> skill_icon_templates() {
  // Built on the first call, with thread-safe initialisation, and kept until the program ends, so
  // the span and the pointers from find_icon_template stay valid.
  static const Table table = make_table();
  return table;
}

const IconTemplate* find_icon_template(std::string_view key) {
  for (const IconTemplate& icon : skill_icon_templates()) {
    if (icon.key == key) return &icon;
  }
  return nullptr;
}

std::vector<records::SkillIconTemplate> list_skill_icon_templates() {
  std::vector<records::SkillIconTemplate> list;
  list.reserve(skill_icon_templates().size());
  for (const IconTemplate& icon : skill_icon_templates()) {
    list.push_back({icon.key, fmt::format(msg::kBlobRef, icon.digest)});
  }
  return list;
}

std::string icon_template_url(std::string_view base, const IconTemplate& icon) {
  return fmt::format(msg::kIconTemplateUrl, base, icon.digest);
}

}  // namespace velmor::library
