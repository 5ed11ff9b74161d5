// The listing hash and its record on an account's link.
#include "library/listing_hash.h"

#include "base/sha256.h"
#include "base/white_space.h"
#include "db/attribution_rows.h"
#include "db/library_skill_rows.h"

namespace velmor::library {
namespace {

constexpr std::string_view kStagedPrefix = "local:";
constexpr std::string_view kBlobPrefix = "blob:";

std::string_view trimmed(const std::optional<std::string>& text) {
  return text ? trim_white_space(*text) : std::string_view();
}

// The content reference the listing shows for the icon.
std::string icon_reference(const records::LibrarySkillRecord& record) {
  const std::string_view icon = trimmed(record.icon_blob_ref ? record.icon_blob_ref : record.icon);
  if (icon.starts_with(kStagedPrefix)) {
    return std::string(kBlobPrefix) + std::string(icon.substr(kStagedPrefix.size()));
  }
  if (icon.starts_with(kBlobPrefix)) return std::string(icon);
  return {};
}

}  // namespace

std::string compute_listing_hash(const records::LibrarySkillRecord& record) {
  std::string tags;
  for (const std::string& tag : record.tags) {
    if (!tags.empty()) tags += '\n';
    tags += tag;
  }
  const std::string icon = icon_reference(record);
  constexpr std::string_view kEnd("\0", 1);
  // Digested in one call: a listing hashes every skill, and short one-call inputs need no set-up.
  std::string parts;
  for (std::string_view part : {trimmed(record.display_name), trimmed(record.display_description),
                                std::string_view(icon), std::string_view(tags)}) {
    parts += part;
    parts += kEnd;
  }
  return sha256_hex(parts);
}

Result<void> store_listing_hash(db::Connection& connection, std::string_view library_skill_id,
                                std::string_view owner_user_id) {
  auto skill = db::library_skill_by_id(connection, library_skill_id);
  if (!skill) return fail(skill.error());
  if (!*skill) return {};
  return db::set_attribution_listing_hash(connection, library_skill_id, owner_user_id,
                                          compute_listing_hash(**skill));
}

}  // namespace velmor::library
