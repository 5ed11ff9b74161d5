// Setting display metadata.
#include "library/display_metadata.h"

#include "db/library_skill_rows.h"
#include "db/library_skill_tag_rows.h"
#include "library/display_checks.h"
#include "library/tag_validation.h"

namespace velmor::library {

// Runs all checks first and writes afterwards, so a refused tag list cannot leave new overrides
// behind. The overrides passed on are the normalised values from the checks, whereas the tags are
// stored as given. Absent tags skip both their check and their replacement, which differs from an
// empty list.
Result<void> set_display_metadata(db::Connection& connection, std::string_view library_skill_id,
                                  const DisplayMetadataChange& change) {
  auto values =
      check_display_values(change.display_name, change.display_description, change.display_version);
  if (!values) return fail(values.error());
  if (change.tags) {
    if (auto valid = validate_skill_tags(*change.tags); !valid) return valid;
  }
  if (auto updated = db::set_library_skill_display_overrides(
          connection, library_skill_id, values->name, values->description, values->version);
      !updated) {
    return updated;
  }
  if (change.tags)
    return db::replace_library_skill_tags(connection, library_skill_id, *change.tags);
  return {};
}

}  // namespace velmor::library
