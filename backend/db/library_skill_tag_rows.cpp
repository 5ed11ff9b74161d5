// Tag rows of library skills.
#include "db/library_skill_tag_rows.h"

#include "db/transaction.h"
#include "records/tag_vocabulary.h"

namespace velmor::db {
namespace {

// Keeps each skill's tags as rows numbered by slot, and always writes them as a complete list. A
// replacement filters and sorts the given slugs through the tag vocabulary, deletes the old rows
// and inserts the new ones from slot 1, all under one savepoint. Both reads order by slot, which
// is how the order chosen at write time comes back.
Result<std::string> read_slug(const Row& row) { return row.text(0); }

struct SkillTag {
  std::string library_skill_id;
  std::string tag_slug;
};

Result<SkillTag> read_skill_tag(const Row& row) {
  auto id = row.text(0);
  if (!id) return fail(id.error());
  auto slug = row.text(1);
  if (!slug) return fail(slug.error());
  return SkillTag{std::move(*id), std::move(*slug)};
}

// The slugs in storage order: every known primary in the given order, then every known
// secondary in the given order.
std::vector<std::string_view> slot_order(std::span<const std::string> tags) {
  // The result holds views into the strings of `tags`, so those must outlive it.
  std::vector<std::string_view> ordered;
  // One pass per level keeps the given order inside each group: secondary s, primary p, primary q
  // become p, q, s.
  for (const std::uint8_t level : {1, 2}) {
    for (const std::string& slug : tags) {
      const records::SkillTagDefinition* known = records::find_skill_tag(slug);
      // A slug the vocabulary does not know yields a null pointer and is dropped without an error.
      if (known != nullptr && known->level == level) ordered.push_back(slug);
    }
  }
  return ordered;
}

Result<void> write_tags(Connection& connection, std::string_view library_skill_id,
                        std::span<const std::string> tags) {
  // The old rows go first so that the new ones can start again at slot 1. An empty list, or one of
  // unknown slugs only, stops after this step and leaves the skill without tags.
  if (auto deleted = connection.execute(
          "DELETE FROM library_skill_tags WHERE library_skill_id = ?1", library_skill_id);
      !deleted) {
    return fail(deleted.error());
  }
  std::int64_t slot = 0;
  for (std::string_view slug : slot_order(tags)) {
    if (auto inserted =
            connection.execute("INSERT INTO library_skill_tags(library_skill_id, tag_slug, slot) "
                               "VALUES (?1, ?2, ?3)",
                               library_skill_id, slug, ++slot);
        !inserted) {
      return fail(inserted.error());
    }
  }
  return {};
}

}  // namespace

Result<std::vector<std::string>> tags_of_library_skill(Connection& connection,
                                                       std::string_view library_skill_id) {
  return connection.query_all(
      "SELECT tag_slug FROM library_skill_tags WHERE library_skill_id = ?1 ORDER BY slot",
      read_slug, library_skill_id);
}

Result<std::unordered_map<std::string, std::vector<std::string>>> tags_by_library_skill(
    Connection& connection) {
  auto statement = connection.prepare(
      "SELECT library_skill_id, tag_slug FROM library_skill_tags "
      "ORDER BY library_skill_id, slot");
  if (!statement) return fail(statement.error());
  std::unordered_map<std::string, std::vector<std::string>> groups;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return fail(stepped.error());
    // The end of the rows is the only successful way out of the loop; an error midway discards the
    // groups built so far.
    if (!*stepped) return groups;
    auto tag = read_skill_tag(statement->row());
    if (!tag) return fail(tag.error());
    // Rows arrive in slot order, so appending is enough to keep each list sorted, and the first
    // tag of a skill creates its entry.
    groups[std::move(tag->library_skill_id)].push_back(std::move(tag->tag_slug));
  }
}

Result<void> replace_library_skill_tags(Connection& connection, std::string_view library_skill_id,
                                        std::span<const std::string> tags) {
  // The delete and the inserts stand or fall together, so a failed replacement never leaves a
  // skill with only part of its tags, or with none.
  auto savepoint = Savepoint::begin(connection);
  if (!savepoint) return fail(savepoint.error());
  if (auto written = write_tags(connection, library_skill_id, tags); !written) return written;
  // Only a complete replacement gets this far; a failed write returns before the release.
  return savepoint->release();
}

}  // namespace velmor::db
