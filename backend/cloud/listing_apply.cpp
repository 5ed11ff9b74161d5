// apply_cloud_listing.
#include "cloud/listing_apply.h"

#include <string>
#include <vector>

#include "base/white_space.h"
#include "cloud/messages.h"
#include "db/library_skill_icon_rows.h"
#include "db/library_skill_rows.h"
#include "db/library_skill_tag_rows.h"
#include "library/display_checks.h"
#include "library/listing_hash.h"

namespace velmor::cloud {
namespace {

using records::CloudSkillListing;
using records::LibrarySkillRecord;

// Absent and Rejected both come without a value, yet overwriting treats them differently: an
// absent text clears its column, a rejected one leaves it alone. The judgement keeps them apart.
enum class Judgement { Absent, Valid, Rejected };

// One listing text as the display checks see it; `value` is set only when valid.
struct JudgedText {
  Judgement judgement = Judgement::Absent;
  std::optional<std::string> value;
};

// A text of nothing but white space counts as not given, so it is judged Absent and not Rejected.
bool blank(const std::optional<std::string>& text) {
  return !text || trim_white_space(*text).empty();
}

// The check gets the text untrimmed, and what it returns is what gets stored. An error from it and
// an empty result both become Rejected, so one bad text does not fail the whole listing.
template <class Check>
JudgedText judge(const std::optional<std::string>& text, Check check) {
  if (blank(text)) return {};
  auto checked = check(text);
  if (!checked || !*checked) return {Judgement::Rejected, std::nullopt};
  return {Judgement::Valid, std::move(*checked)};
}

// The icon passes no check and so has no judgement; it is trimmed, and a blank one is unset.
struct JudgedListing {
  JudgedText name;
  JudgedText description;
  JudgedText version;
  std::optional<std::string> icon;
};

JudgedListing judge_listing(const CloudSkillListing& listing) {
  JudgedListing judged{judge(listing.name, library::check_display_name),
                       judge(listing.description, library::check_display_description),
                       judge(listing.version, library::check_semver_version), std::nullopt};
  if (!blank(listing.icon)) judged.icon = std::string(trim_white_space(*listing.icon));
  return judged;
}

// An empty tag list counts as nothing, so a listing with no more than that changes no row, even
// when overwriting.
bool carries_nothing(const CloudSkillListing& listing) {
  return blank(listing.name) && blank(listing.description) && blank(listing.icon) &&
         blank(listing.version) && (!listing.tags || listing.tags->empty());
}

// An icon the user chose or a content reference: the icon a listing would show.
bool has_listing_icon(const LibrarySkillRecord& skill) {
  return skill.icon_blob_ref || skill.icon_source == records::IconSource::Custom;
}

// An icon from another source, such as the author's, reads as unset here, so it is not mistaken
// for the listing's in the comparison.
std::optional<std::string> effective_listing_icon(const LibrarySkillRecord& skill) {
  return has_listing_icon(skill) ? skill.icon : std::nullopt;
}

// Folds the two ways of finding no skill, a failed query and a missing row, into one error.
Result<LibrarySkillRecord> load_skill(db::Connection& connection, std::string_view id) {
  auto skill = db::library_skill_by_id(connection, id);
  if (!skill) return fail(skill.error());
  if (!*skill) return fail(std::string(msg::kLibrarySkillMissing));
  return std::move(**skill);
}

// The value a display column takes under `overwrite`: the valid text, NULL for an absent one,
// the current value for a rejected one.
std::optional<std::string> replacing(const JudgedText& text,
                                     const std::optional<std::string>& current) {
  // With "A" in the column, a valid "B" gives "B", an absent text gives NULL and a rejected one
  // gives "A".
  return text.judgement == Judgement::Rejected ? current : text.value;
}

// The value passed to the filling update: only valid texts over an unset column.
std::optional<std::string> filling(const JudgedText& text,
                                   const std::optional<std::string>& current) {
  // An unset column with a valid "1.2.0" gives "1.2.0"; a column holding "1.0.0" gives nullopt,
  // and its value stays.
  return current ? std::nullopt : text.value;
}

Result<void> write_display_fields(db::Connection& connection, const LibrarySkillRecord& skill,
                                  const JudgedListing& judged, bool overwrite) {
  if (overwrite) {
    // All three columns are written together, so a rejected text has to be passed as its current
    // value or it would be cleared.
    return db::set_library_skill_display_columns(
        connection, skill.id, replacing(judged.name, skill.display_name),
        replacing(judged.description, skill.display_description),
        replacing(judged.version, skill.display_version));
  }
  const auto name = filling(judged.name, skill.display_name);
  const auto description = filling(judged.description, skill.display_description);
  const auto version = filling(judged.version, skill.display_version);
  if (!name && !description && !version) return {};
  return db::set_library_skill_display_overrides(connection, skill.id, name, description, version);
}

Result<void> write_icon(db::Connection& connection, const LibrarySkillRecord& skill,
                        const std::optional<std::string>& icon, bool overwrite) {
  // When filling, an author icon gives way to the listing's, but a custom icon or a content
  // reference stays.
  if (icon && (overwrite || !has_listing_icon(skill))) {
    // "blob:abc" is stored both as the icon and as its reference; a plain value such as "star" is
    // stored with no reference.
    const bool reference = icon->starts_with("blob:") || icon->starts_with("local:");
    return db::set_library_skill_custom_icon(connection, skill.id, *icon,
                                             reference ? icon : std::nullopt);
  }
  // Overwriting with no icon clears what a listing or the user had set. An author icon is left in
  // place.
  if (!icon && overwrite && has_listing_icon(skill)) {
    return db::clear_library_skill_icon(connection, skill.id);
  }
  return {};
}

// A non-empty list replaces the tags even when filling. An empty list counts only when
// overwriting, where it clears them; an unset list changes nothing.
bool tags_replaced(const CloudSkillListing& listing, bool overwrite) {
  return listing.tags && (!listing.tags->empty() || overwrite);
}

// An absent text matches a NULL column and nothing else; a rejected one matches no column.
bool text_matches(const JudgedText& text, const std::optional<std::string>& column) {
  return text.judgement != Judgement::Rejected && column == text.value;
}

// Whether the reloaded skill now shows exactly what the listing carries.
bool listing_in_sync(const LibrarySkillRecord& skill, const CloudSkillListing& listing,
                     const JudgedListing& judged, bool overwrite) {
  const bool tags_count = tags_replaced(listing, overwrite);
  // The version is left out, so a listing that carries a version alone does not count as shown.
  const bool carries = judged.name.value || judged.description.value || judged.icon || tags_count;
  if (!carries) return false;
  // A rejected version is passed over here, whereas a rejected name or description prevents the
  // match.
  const bool version_matches = judged.version.judgement == Judgement::Rejected ||
                               skill.display_version == judged.version.value;
  // When filling, a column that kept the user's "Mine" against the listing's "Theirs" fails this
  // comparison.
  return text_matches(judged.name, skill.display_name) &&
         text_matches(judged.description, skill.display_description) && version_matches &&
         effective_listing_icon(skill) == judged.icon &&
         (!tags_count || skill.tags == *listing.tags);
}

}  // namespace

// Opens no transaction of its own, although it writes display columns, icon, tags and hash in
// separate steps. The caller's transaction is what keeps a failure halfway from leaving some of
// them behind.
Result<void> apply_cloud_listing(db::Connection& connection, std::string_view library_skill_id,
                                 std::string_view owner_user_id,
                                 const std::optional<CloudSkillListing>& listing, bool overwrite) {
  if (!listing || carries_nothing(*listing)) return {};
  auto skill = load_skill(connection, library_skill_id);
  if (!skill) return fail(skill.error());
  const JudgedListing judged = judge_listing(*listing);
  if (auto written = write_display_fields(connection, *skill, judged, overwrite); !written) {
    return written;
  }
  if (auto written = write_icon(connection, *skill, judged.icon, overwrite); !written) {
    return written;
  }
  if (tags_replaced(*listing, overwrite)) {
    if (auto tagged = db::replace_library_skill_tags(connection, skill->id, *listing->tags);
        !tagged) {
      return tagged;
    }
  }
  // `skill` still holds the values from before the writes, so the comparison needs a fresh read.
  auto reloaded = load_skill(connection, library_skill_id);
  if (!reloaded) return fail(reloaded.error());
  // A difference is no failure: the writes stand, but no hash is stored that would say the skill
  // matches its listing.
  if (!listing_in_sync(*reloaded, *listing, judged, overwrite)) return {};
  return library::store_listing_hash(connection, library_skill_id, owner_user_id);
}

}  // namespace velmor::cloud
